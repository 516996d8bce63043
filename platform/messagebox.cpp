#include "messagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

void QtMessageBox::show(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}
