#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

// When a run without a window starts (`--start-at`, a moment common to copies that should
// start together), and the words for a run that came late or was ended early.
namespace runtiming {

// A moment further ahead than this is refused: a mistyped date would otherwise hold the run
// for months without a word.
constexpr std::chrono::hours furthestAhead{24};
// A copy that is ready this little after its moment starts at once without saying it: no
// timer is more exact than that.
constexpr std::chrono::milliseconds unnoticedLateness{100};

// Reads a moment in ISO 8601: YYYY-MM-DDTHH:MM:SS, seconds optionally with a fraction of up to
// three digits, then Z (UTC) or an offset from UTC, +HH:MM or -HH:MM. A moment without a zone
// (local time) is refused, and so is one more than `furthestAhead` after `now`; the moment
// comes back in UTC.
std::variant<QDateTime, QString> parseMoment(const QString& text, const QDateTime& now);
// The moment as parseMoment reads it back: UTC, to the millisecond.
QString momentText(const QDateTime& moment);

// How far ahead of now a run of several copies starts them when no moment was given, so that
// every copy has made its engine and pages by then: 3 s, and a quarter of a second more for
// each copy, since the copies start their engines at once and share the machine's cores.
std::chrono::milliseconds copiesLead(int copies);

// What one copy does once it is ready to load, at `now`.
struct Start {
    qint64 waitMs = 0;              // until the moment; 0 when it has come
    qint64 lateMs = 0;              // how long after the moment the copy is ready; 0 in time
    std::optional<qint64> runForMs; // with a duration: what is left of it, from now on
    bool tooLate = false;           // the whole duration passed before the copy was ready
};
Start plan(const std::optional<QDateTime>& moment, std::optional<int> duration,
           const QDateTime& now);

// One line each, "vantrel: " first, for standard error.
QString lateLine(qint64 lateMs, const QDateTime& moment);
QString tooLateLine(qint64 lateMs, int duration, const QDateTime& moment);

// The name of a signal that ends a run ("SIGTERM").
QString signalName(int signal);
// What a run ended early by a signal says: how far it had come of what was asked, in seconds
// of its duration or in its loads. `elapsedMs` < 0: the signal came before its start moment.
// No "vantrel: " in front: it goes into the summary.
QString earlyEndText(int signal, qint64 elapsedMs, std::optional<int> duration,
                     std::optional<qint64> loadsDone, std::optional<int> loadsAsked);
// The text after "vantrel: " of a line that says an early end, when it is such a line.
std::optional<QString> earlyEndIn(const QString& line);

} // namespace runtiming
