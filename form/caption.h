#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The window's caption, as the handlers write it: the progress text, the cycle's index, or
// the result caption. An unchanged caption is not written again.
class Caption {
public:
    Caption(QWidget& window, const QLineEdit& loadTime) : m_window(window), m_loadTime(loadTime) {}

    QString text() const;
    void set(const QString& text);
    // The page's name, " - ", the load time shown in "Max:" and " second load".
    QString result(const QString& locationName) const;

private:
    QWidget& m_window;
    const QLineEdit& m_loadTime;
};
