#include "qtmessagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

void QtMessageBox::present(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    m_parent);
    box.exec();
}
