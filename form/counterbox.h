#pragma once

#include <QLineEdit>
#include <QtGlobal>

#include <optional>

// A text box that holds a counter as its text ("Views:", "Time:", "Delay:"...). The text is
// the counter: the user may type anything into it. Read, it is a number floored to a whole
// one, or none when it holds no number; written, it is plain decimal, and a text that is
// already there is not written again (each write repaints the window).
class CounterBox : public QLineEdit {
    Q_OBJECT
public:
    CounterBox(const QString& text, QWidget* parent = nullptr) : QLineEdit(text, parent) {}

    std::optional<qint64> value() const;
    void setValue(qint64 value);
    // Writes a text only when it differs from the one shown.
    void setTextIfChanged(const QString& text);
};
