#include "messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

void MessageBox::show(const QString& text) {
    if (m_open) {
        ++m_withheld;
        return;
    }
    m_open = true;
    present(text);
    m_open = false;
}

void QtMessageBox::present(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}
