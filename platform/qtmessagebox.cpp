#include "qtmessagebox.h"

#include <QCoreApplication>
#include <QMessageBox>

QString QtMessageBox::keepNamesWhole(const QString& text) {
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        if (word.contains(u'/')) {
            word.replace(u'-', QChar(0x2011)); // a non-breaking hyphen
        }
    }
    return words.join(u' ');
}

void QtMessageBox::present(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), keepNamesWhole(text),
                    QMessageBox::Ok, m_parent);
    // Wide enough that an ordinary path stands on one line.
    box.setStyleSheet(QStringLiteral("QLabel { min-width: 28em; }"));
    box.exec();
}
