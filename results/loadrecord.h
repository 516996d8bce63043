#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// How a load ended: the page arrived (`ok`), the server answered with an error status
// (`http-error`), no page arrived (`failed`), or the load was given up before it ended
// (`cut-off`: the next step came, the page replaced it, the run ended).
enum class LoadOutcome { ok, httpError, failed, cutOff };

QString outcomeName(LoadOutcome outcome);
std::optional<LoadOutcome> outcomeFromName(QStringView name);

// One load, from its start to its close: what the results file keeps of it. Every figure that
// was not measured is absent, never 0.
struct LoadRecord {
    qint64 startMs = 0; // when the load started, in ms since the epoch (UTC)
    QString address;    // as the engine loaded it, any password replaced by ***
    LoadOutcome outcome = LoadOutcome::failed;
    std::optional<int> status;  // the main document's HTTP status
    std::optional<int> seconds; // the whole seconds the window showed for it
    qint64 ms = 0;              // from the start to the engine's end of the load, or to the cut
    // The main document's Navigation Timing, in ms from the start of its navigation, and its
    // transfer size; absent where the document was not the server's.
    std::optional<double> ttfbMs;
    std::optional<double> domMs;
    std::optional<double> loadMs;
    std::optional<qint64> bytes;
    std::optional<double> hostBusy; // percent of all cores busy during the load
    QString error;                  // why it was not ok; empty when it was
    std::optional<int> user;        // the user of the run that made it, from 1
    // What the page shows a visitor, as the page itself measured it until the page was left.
    std::optional<double> fcpMs;         // first contentful paint, from the navigation's start
    std::optional<double> lcpMs;         // the largest contentful paint candidate by then
    std::optional<double> cls;           // cumulative layout shift: the largest burst of shifts
    std::optional<int> requests;         // the page and every resource it asked for
    std::optional<int> failedRequests;   // resources that failed or answered 400 and above
    std::optional<qint64> resourceBytes; // the resources' bytes as transferred
    std::optional<int> activeUsers;      // the users of the run that were active at its start
    // A step of a journey (a recording run as a visitor's way through a site): the journey's
    // name as the site list gives it, the step's number (from 1), type and label ("click
    // aria/Sign in", never a typed value) and the journey's number of steps. The line of the
    // step that ended a run of the journey (its last, or the one that failed or was cut off)
    // holds the whole run's time besides its own.
    QString journey;
    std::optional<int> step;
    QString stepType;
    QString stepLabel;
    std::optional<int> journeySteps;
    std::optional<qint64> journeyMs;

    bool ended() const { return outcome != LoadOutcome::cutOff; }
    bool isStep() const { return !journey.isEmpty() && step.has_value(); }
    // What the figures are kept under: the address, or for a step its journey, number and
    // label ("checkout.json #3 click aria/Sign in"), so that each step has a row of its own.
    QString rowName() const;

    // The longest address the engine loads (Chromium's limit, in characters) and a bound on the
    // reason: the file keeps a longer one cut there, so that every line it writes reads back.
    static constexpr qsizetype maxAddressChars = 2 * 1024 * 1024;
    static constexpr qsizetype maxErrorChars = 64 * 1024;

    // The results file's columns, in order, by their names (resultscolumns.h has the table).
    static const QStringList& columns();
    // The record's fields as the file writes them; empty where a value does not exist.
    QStringList fields() const;
};

Q_DECLARE_METATYPE(LoadRecord)

// The time column: ISO 8601 in UTC to the millisecond. A time read with an offset is taken at
// that offset; one without, as UTC, which is what the file holds.
QString isoTime(qint64 msSinceEpoch);
std::optional<qint64> fromIsoTime(QStringView text);

// An address as it may be written down: a password it holds becomes ***.
QString withoutPassword(const QString& address);
// A text as the results file would write the address it makes (as the address bar makes one:
// scheme and host in small letters, percent-encoded, a password as ***), for comparing
// addresses; a text that makes no address stays as it is.
QString addressAsWritten(const QString& text);
