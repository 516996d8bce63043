#include "qtmessagebox.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGridLayout>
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
    // Wide enough that an ordinary path stands on one line. The width goes to the box's
    // layout, not to its label: a label made wider by a style sheet is laid out one line high
    // for the narrower width the box measured, and its text is cut at the right.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int width = 28 * QFontInfo(box.font()).pixelSize();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}
