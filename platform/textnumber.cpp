/*
 * Reads text as numbers in the C locale's form and writes whole numbers back as plain or stored
 * text. Every reader goes through toNumber; the floor and rounding readers add their own range
 * checks.
 */
#include "textnumber.h"

#include <QLocale>

#include <cmath>

namespace textnumber {

namespace {
constexpr double maxExact = 9007199254740992.0; // 2^53: every whole double up to here is exact
}

std::optional<double> toNumber(const QString& text) {
    static const QLocale c = [] {
        QLocale locale = QLocale::c();
        // With group separators rejected, "1,000" is not read as a number.
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        return locale;
    }();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = c.toDouble(trimmed, &ok);
    // "inf" and "nan" may parse but give no value here.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> toFloor(const QString& text) {
    const auto number = toNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // The floor goes downward for negatives: "-2.5" gives -3.
    const double floored = std::floor(*number);
    // Outside +/- 2^53 a double no longer holds each whole number exactly, so no value is given.
    if (floored < -maxExact || floored > maxExact) {
        return std::nullopt;
    }
    return static_cast<qint64>(floored);
}

std::optional<qint16> toFloor16(const QString& text) {
    const auto value = toFloor(text);
    if (!value || *value < -32768 || *value > 32767) {
        return std::nullopt;
    }
    return static_cast<qint16>(*value);
}

std::optional<qint16> toNearest16(const QString& text) {
    const auto number = toNumber(text);
    if (!number) {
        return std::nullopt;
    }
    // "2.5" gives 2 and "3.5" gives 4; "32767.5" rounds to 32768 and is refused.
    const double rounded = std::nearbyint(*number); // the default mode rounds halves to even
    if (rounded < -32768.0 || rounded > 32767.0) {
        return std::nullopt;
    }
    return static_cast<qint16>(rounded);
}

QString plain(qint64 value) {
    return QString::number(value);
}

QString stored(qint64 value) {
    // 7185 gives " 7185" and -5 gives "-5".
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

} // namespace textnumber
