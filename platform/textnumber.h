#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Counters and settings are held as text. These helpers read such a text as a number the
// one way the whole program does (blanks around it allowed, a sign, a fraction, an exponent)
// and write numbers back. A text that is not a number gives no value instead of an error.
namespace textnumber {

// The number the text holds, if it holds a finite one.
std::optional<double> toNumber(const QString& text);

// The largest whole number not greater than the text's number, if it is within +/- 2^53.
std::optional<qint64> toFloor(const QString& text);

// The floor as a signed 16-bit value, if it is within -32768..32767.
std::optional<qint16> toFloor16(const QString& text);

// The nearest whole number (a half goes to the even neighbour), if it fits 16 bits.
std::optional<qint16> toNearest16(const QString& text);

// Plain decimal text: no leading blank, no fraction, a minus sign only when negative.
QString plain(qint64 value);

// The settings store's form of a size: one blank before the digits, or a minus sign
// in the blank's place (7185 is " 7185").
QString stored(qint64 value);

} // namespace textnumber
