#pragma once

#include <QString>

class QWidget;

// The window's caption, as the handlers write it: the progress text, the cycle's index, or
// the result caption. An unchanged caption is not written again.
class Caption {
public:
    explicit Caption(QWidget& window) : m_window(window) {}

    QString text() const;
    void set(const QString& text);
    // The page's name, " - ", the load time shown in "Max:" and " second load".
    static QString result(const QString& locationName, const QString& loadTime);

private:
    QWidget& m_window;
};
