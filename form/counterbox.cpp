#include "counterbox.h"

#include "textnumber.h"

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
