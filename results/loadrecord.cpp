/*
 * Gives the text forms of the results file: outcome names in both directions, the row name and
 * fields of a record, ISO times in UTC to the millisecond, and addresses with any password shown
 * as ***. fromIsoTime reads the fixed 24-character form digit by digit and hands any other form to
 * Qt's ISO parser.
 */
#include "loadrecord.h"

#include "resultscolumns.h"

#include <QDateTime>
#include <QUrl>

using namespace Qt::StringLiterals;

QString outcomeName(LoadOutcome outcome) {
    switch (outcome) {
    case LoadOutcome::ok:
        return u"ok"_s;
    case LoadOutcome::httpError:
        return u"http-error"_s;
    case LoadOutcome::failed:
        return u"failed"_s;
    case LoadOutcome::cutOff:
        return u"cut-off"_s;
    }
    // Reached only by a value outside the four outcomes, which gets an empty name.
    return {};
}

std::optional<LoadOutcome> outcomeFromName(QStringView name) {
    for (const LoadOutcome outcome :
         {LoadOutcome::ok, LoadOutcome::httpError, LoadOutcome::failed, LoadOutcome::cutOff}) {
        // Matches only the exact names outcomeName gives; any other text, including a difference
        // in case, yields no outcome.
        if (name == outcomeName(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

const QStringList& LoadRecord::columns() {
    // Built once, on the first call, from the column table's names.
    static const QStringList names = [] {
        QStringList list;
        for (const ResultsColumn& column : resultsColumns()) {
            list.append(column.name);
        }
        return list;
    }();
    return names;
}

QString LoadRecord::rowName() const {
    if (!isStep()) {
        return address;
    }
    const QString number = QString::number(*step);
    return stepLabel.isEmpty() ? QStringLiteral("%1 #%2").arg(journey, number)
                               : QStringLiteral("%1 #%2 %3").arg(journey, number, stepLabel);
}

QStringList LoadRecord::fields() const {
    QStringList list;
    for (const ResultsColumn& column : resultsColumns()) {
        list.append(column.write(*this));
    }
    return list;
}

QString isoTime(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

namespace {
// Digits at [at, at + count), as a number.
std::optional<int> digits(QStringView text, qsizetype at, qsizetype count) {
    int value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        // Accumulates left to right: the digits 0, 4, 5 give 45, and any non-digit fails the whole
        // field.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}
} // namespace

std::optional<qint64> fromIsoTime(QStringView text) {
    // The program's own form, read fast: 2026-12-13T01:02:03.456Z
    if (text.size() == 24 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' &&
        text.at(13) == u':' && text.at(16) == u':' && text.at(19) == u'.' && text.at(23) == u'Z') {
        const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2),
                   hour = digits(text, 11, 2), minute = digits(text, 14, 2),
                   second = digits(text, 17, 2), milli = digits(text, 20, 3);
        if (year && month && day && hour && minute && second && milli) {
            const QDate date(*year, *month, *day);
            const QTime time(*hour, *minute, *second, *milli);
            // QDate and QTime reject fields out of range, such as month 13 or minute 60, so those
            // yield no time.
            if (date.isValid() && time.isValid()) {
                return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
            }
        }
        return std::nullopt;
    }
    // Any other ISO 8601 form; without an offset it is UTC, never the local time of the
    // machine that reads it (whose clock may skip that very hour).
    const QString given = text.toString();
    // The date's own hyphens sit in its first 10 characters, so only a sign after them counts as
    // an offset, as in +02:00.
    const QStringView afterDate = text.mid(std::min<qsizetype>(10, text.size()));
    const bool offset = text.endsWith(u'Z') || afterDate.contains(u'+') || afterDate.contains(u'-');
    QDateTime parsed = QDateTime::fromString(offset ? given : given + u'Z', Qt::ISODateWithMs);
    // With Z appended, a bare date does not parse as a date-time, so it is tried as a date; an
    // invalid date still gives an invalid result below.
    if (!parsed.isValid() && given.size() == 10) {
        // A date alone (2026-01-01): its midnight in UTC.
        const QDate date = QDate::fromString(given, Qt::ISODate);
        parsed = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toMSecsSinceEpoch();
}

QString withoutPassword(const QString& address) {
    const QUrl url(address);
    if (!url.isValid() || url.password().isEmpty()) {
        return address;
    }
    QUrl masked = url;
    masked.setPassword(u"***"_s);
    // The full encoding writes the masked password as %2A%2A%2A; the replace shows it as ***
    // again.
    return masked.toString(QUrl::FullyEncoded).replace(u"%2A%2A%2A"_s, u"***"_s);
}

QString addressAsWritten(const QString& text) {
    const QUrl url = QUrl::fromUserInput(text);
    // Text that gives no valid address, or one without a scheme, is returned unchanged.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return text;
    }
    return withoutPassword(url.toString(QUrl::FullyEncoded));
}
