#include "qtmessagebox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

QString QtMessageBox::keepNamesWhole(const QString& text) {
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        if (word.contains(u'/')) {
            word.replace(u'-', QChar(0x2011)); // a non-breaking hyphen
        }
    }
    return words.join(u' ');
}

// A message said while the program starts comes before the window manager has placed the
// window; the box centres on its parent, so it waits (a second at most) for the window to be
// on the screen.
void QtMessageBox::waitForTheWindow() const {
    QWidget* window = m_parent ? m_parent->window() : nullptr;
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !window->isVisible() || handle->isExposed()) {
        return;
    }
    QEventLoop wait;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &wait, &QEventLoop::quit);
    QTimer poll; // exposure itself has no signal
    QObject::connect(&poll, &QTimer::timeout, &wait, [&wait, shown = QPointer<QWindow>(handle)] {
        if (!shown || shown->isExposed()) {
            wait.quit();
        }
    });
    giveUp.start(1000);
    poll.start(20);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void QtMessageBox::present(const QString& text) {
    waitForTheWindow();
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
