/*
 * Fits a counter's text to its box by shrinking the font in half-point steps, and reads or writes
 * that text as a whole number. A text change, a resize or a font set from outside each refits from
 * the remembered unfitted size; m_fitting stops the fit's own setFont from re-entering or
 * overwriting that size.
 */
#include "counterbox.h"

#include "textnumber.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// Smaller than this, digits no longer read.
constexpr qreal leastPointSize = 5.5;
} // namespace

CounterBox::CounterBox(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    connect(this, &QLineEdit::textChanged, this, &CounterBox::fitText);
}

int CounterBox::textRoom() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    return contents.width() - margins.left() - margins.right() - 4; // the line edit's own margin
}

void CounterBox::fitText() {
    if (m_fitting) {
        return;
    }
    m_fitting = true;
    // The first fit records the starting size; a later outside font change replaces it.
    if (m_pointSize < 0) {
        m_pointSize = font().pointSizeF();
    }
    QFont fitted = font();
    qreal size = m_pointSize;
    fitted.setPointSizeF(size);
    // Example: from 8 pt, a text too wide until 6.5 pt takes three steps; at 5.5 pt it stops even
    // if still too wide.
    while (size > leastPointSize && QFontMetrics(fitted).horizontalAdvance(text()) > textRoom()) {
        size -= 0.5;
        fitted.setPointSizeF(size);
    }
    if (fitted.pointSizeF() != font().pointSizeF()) {
        setFont(fitted);
    }
    m_fitting = false;
}

void CounterBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fitText();
}

void CounterBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A font given from outside (the window's) is the one to fit from.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_pointSize = font().pointSizeF();
        fitText();
    }
}

std::optional<qint64> CounterBox::value() const {
    return textnumber::toFloor(text());
}

void CounterBox::setValue(qint64 value) {
    setTextIfChanged(textnumber::plain(value));
}

void CounterBox::setTextIfChanged(const QString& text) {
    if (this->text() != text) {
        setText(text);
    }
}
