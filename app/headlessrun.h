#pragma once

#include <QImage>
#include <QStringList>

#include <functional>
#include <optional>

class Browser;
class QObject;
class Report;
class QTextStream;
struct HeadlessOptions;

// What one user of a run gets from the engine: a browser (made with the given parent), and,
// where pictures are wanted, a way to take a picture of its page.
struct UserBrowser {
    Browser* browser = nullptr;
    std::function<QImage()> picture;
};
using BrowserFactory = std::function<UserBrowser(int user, QObject* parent)>;

// One copy's load test without a window: a session per user, each with a browser of its own,
// started from the options instead of the stored settings (which it never reads or writes).
// Once its browsers are made, it waits for the start moment, if one was given (the duration
// counts from it; a run ready after it starts at once and says how late it is). The users
// start their cycles spread evenly over the first delay. It runs until the loads or the time
// asked for are done, or SIGINT, SIGTERM or SIGHUP arrives; the loads under way then are
// closed as cut off by the run's end, and the lines still waiting for their pages' final
// figures are written (a second at most). Then it prints the summary of its results, which
// says when a signal ended the run before it was done.
// Returns the exit code, the first that applies: 2 the results file or the snapshot folder
// cannot be made, 7 the whole duration had passed at the start moment when the run was ready
// (no load made), 5 lines of the results file could not be written, 6 a signal ended the run
// early, 4 a threshold failed, 3 no load succeeded, 0 the run finished.
// Needs a running application object.
int runHeadless(const HeadlessOptions& options, const BrowserFactory& browsers, QTextStream& out,
                QTextStream& err, bool terminal);

// What a run says of its site list before it starts, a line each: the entries that make no
// address (skipped), and the lines read as several entries at a comma. Each entry is named
// with its password masked and what a terminal would not print escaped.
QStringList siteListNotes(const HeadlessOptions& options);

// Says on standard error each threshold of the report that failed, one line each; true when
// every threshold held.
bool reportThresholds(const Report& report, QTextStream& err);

// The line on standard error that says how many results lines could not be written. A run
// of several copies reads its copies' counts from it.
QString unwrittenLine(qint64 unwritten, qint64 recorded, const QString& path);
// The count of lines not written that a line says, when it is such a line.
std::optional<qint64> unwrittenIn(const QString& line);

// Leaves out of standard error the toolkit's and the engine's own diagnostics, which say
// nothing to someone running a load test, unless QT_LOGGING_RULES asks for them.
void keepOnlyOwnMessages();

// Exit codes of a run without a window.
namespace exitcode {
constexpr int finished = 0;
constexpr int refused = 2;    // bad arguments, or nothing could start
constexpr int noLoadOk = 3;   // no load succeeded
constexpr int thresholds = 4; // a threshold failed
constexpr int unwritten = 5;  // results lines could not be written
constexpr int endedEarly = 6; // a signal ended the run before its loads or duration were done
constexpr int tooLate = 7;    // the whole duration had passed at the start moment: no load
} // namespace exitcode
