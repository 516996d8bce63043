/*
 * Keeps the caption as the window's title and builds the result caption.
 */
#include "caption.h"

#include <QWidget>

using namespace Qt::StringLiterals;

QString Caption::text() const {
    return m_window.windowTitle();
}

void Caption::set(const QString& text) {
    // An equal title is not set again.
    if (m_window.windowTitle() != text) {
        m_window.setWindowTitle(text);
    }
}

QString Caption::result(const QString& locationName, const QString& loadTime) {
    return locationName + u" - "_s + loadTime + u" second load"_s;
}
