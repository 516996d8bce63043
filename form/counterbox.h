#pragma once

#include <QLineEdit>
#include <QtGlobal>

#include <optional>

// A text box that holds a counter as its text ("Views:", "Time:", "Delay:"...). The text is
// the counter: the user may type anything into it. Read, it is a number floored to a whole
// one, or none when it holds no number; written, it is plain decimal, and a text that is
// already there is not written again (each write repaints the window). The boxes are as
// narrow as the window's layout makes them: a number longer than its box would show is drawn
// smaller, down to a least size, so that its last digits are not cut off.
class CounterBox : public QLineEdit {
    Q_OBJECT
public:
    CounterBox(const QString& text, QWidget* parent = nullptr);

    std::optional<qint64> value() const;
    void setValue(qint64 value);
    // Writes a text only when it differs from the one shown.
    void setTextIfChanged(const QString& text);
    // The width the text has to fit in, in pixels.
    int textRoom() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitText();

    qreal m_pointSize = -1; // of the font set for the box, before any fitting
    bool m_fitting = false;
};
