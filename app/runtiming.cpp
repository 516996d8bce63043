/*
 * Reads --start-at moments and turns them into a plan, a wait before the start moment or lateness
 * after it, that a windowless copy follows. The same moment is written back by momentText in the
 * form parseMoment accepts. The rest builds the fixed lines for standard error: a late start, a
 * start too late to load at all, and a signal that ended the run early. earlyEndIn recovers that
 * last text from a line.
 */
#include "runtiming.h"

#include <QRegularExpression>

#include <algorithm>
#include <csignal>

using namespace Qt::StringLiterals;

namespace runtiming {

std::variant<QDateTime, QString> parseMoment(const QString& text, const QDateTime& now) {
    // Capture groups: 1 to 3 the date, 4 to 6 the time, 7 the optional fraction, 8 either Z or the
    // whole offset, 9 its sign, 10 and 11 its hours and minutes.
    static const QRegularExpression form(
        u"^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]{1,3}))?"
        u"(Z|([+-])([0-9]{2}):([0-9]{2}))$"_s);
    const QString wanted =
        u"--start-at takes a moment in UTC as 2026-12-13T12:00:00Z (or with an offset, "
        u"+01:00), not %1"_s.arg(text);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return wanted;
    }
    const auto part = [&match](int n) { return match.captured(n).toInt(); };
    const QDate date(part(1), part(2), part(3));
    // Three digits of a fraction are milliseconds; fewer are tenths or hundredths.
    const int milliseconds = match.captured(7).leftJustified(3, u'0').toInt();
    const QTime time(part(4), part(5), part(6), milliseconds);
    int offset = 0;
    if (match.captured(8) != u"Z"_s) {
        const int hours = part(10);
        const int minutes = part(11);
        // The pattern accepts any two digits, so an offset such as +99:00 has to be refused here.
        if (hours > 23 || minutes > 59) {
            return wanted;
        }
        offset = (match.captured(9) == u"-"_s ? -1 : 1) * (hours * 3600 + minutes * 60);
    }
    // QDate and QTime check the ranges themselves: 2026-02-30 or an hour of 24 gives an invalid
    // value and this message.
    if (!date.isValid() || !time.isValid()) {
        return u"--start-at names no moment that exists: %1"_s.arg(text);
    }
    // The offset is taken away to reach UTC: 12:00:00+01:00 becomes 11:00:00Z.
    const QDateTime moment = QDateTime(date, time, Qt::UTC).addSecs(-offset);
    // Only the future is bounded: a moment already past passes here, and plan reports it as
    // lateness.
    if (now.msecsTo(moment) > std::chrono::milliseconds(furthestAhead).count()) {
        return u"--start-at %1 is more than %2 hours ahead"_s.arg(text).arg(furthestAhead.count());
    }
    return moment;
}

QString momentText(const QDateTime& moment) {
    return moment.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s) + u'Z';
}

std::chrono::milliseconds copiesLead(int copies) {
    // Four copies give 3000 + 4 × 250 = 4000 ms; a negative count counts as 0.
    return std::chrono::milliseconds(3000 + 250 * static_cast<qint64>(std::max(copies, 0)));
}

Start plan(const std::optional<QDateTime>& moment, std::optional<int> duration,
           const QDateTime& now) {
    Start start;
    // A positive gap is a wait and a negative one is lateness. Example: moment 2 s ago, duration
    // 10 s gives lateMs 2000, runForMs 8000 and tooLate false; with a duration of 2 s, tooLate is
    // true and runForMs is 0. With no moment, both waitMs and lateMs stay 0.
    const qint64 ahead = moment ? now.msecsTo(*moment) : 0;
    start.waitMs = std::max<qint64>(ahead, 0);
    start.lateMs = std::max<qint64>(-ahead, 0);
    if (duration) {
        const qint64 whole = static_cast<qint64>(*duration) * 1000;
        start.tooLate = start.lateMs >= whole;
        start.runForMs = start.waitMs + std::max<qint64>(whole - start.lateMs, 0);
    }
    return start;
}

namespace {
QString seconds(qint64 ms) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1);
}
} // namespace

QString lateLine(qint64 lateMs, const QDateTime& moment) {
    return u"vantrel: started %1 s after --start-at %2"_s.arg(seconds(lateMs), momentText(moment));
}

QString tooLateLine(qint64 lateMs, int duration, const QDateTime& moment) {
    return u"vantrel: ready %1 s after --start-at %2, when its %3 s had passed: no load made"_s.arg(
        seconds(lateMs), momentText(moment), QString::number(duration));
}

QString signalName(int signal) {
    switch (signal) {
    case SIGINT:
        return u"SIGINT"_s;
    case SIGTERM:
        return u"SIGTERM"_s;
    case SIGHUP:
        return u"SIGHUP"_s;
    default:
        return u"signal %1"_s.arg(signal);
    }
}

QString earlyEndText(int signal, qint64 elapsedMs, std::optional<int> duration,
                     std::optional<qint64> loadsDone, std::optional<int> loadsAsked) {
    const QString head = u"ended early by %1 "_s.arg(signalName(signal));
    // Checked in this order: a duration wins over load counts, and the load counts are used only
    // when no duration was given.
    if (elapsedMs < 0) {
        return head + u"before its --start-at"_s;
    }
    // Whole seconds, truncated: 2999 ms reads as 2 s.
    const QString after = QString::number(elapsedMs / 1000);
    if (duration) {
        return head + u"after %1 s of %2"_s.arg(after, QString::number(*duration));
    }
    if (loadsAsked && loadsDone) {
        return head + u"after %1 loads of %2"_s.arg(QString::number(*loadsDone),
                                                    QString::number(*loadsAsked));
    }
    if (loadsAsked) {
        return head + u"after %1 s, before %2 loads of each copy"_s.arg(
                          after, QString::number(*loadsAsked));
    }
    return head + u"after %1 s"_s.arg(after);
}

std::optional<QString> earlyEndIn(const QString& line) {
    // The reverse of the "vantrel: " line built from earlyEndText; the capture keeps the text that
    // follows the prefix.
    static const QRegularExpression pattern(u"^vantrel: (ended early by .+)$"_s);
    const QRegularExpressionMatch match = pattern.match(line);
    return match.hasMatch() ? std::optional<QString>(match.captured(1)) : std::nullopt;
}

} // namespace runtiming
