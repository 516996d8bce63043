#pragma once

class BrowserControl;
class QTextStream;
struct HeadlessOptions;

// One copy's load test without a window: the whole program, started from the options instead
// of the stored settings (which it never reads or writes), on the platform's offscreen
// screen. It runs until the loads or the time asked for are done, or SIGINT or SIGTERM
// arrives, then prints the summary of its results to `out`. Returns the exit code: 0 the run
// finished, 2 the results file or the snapshot folder cannot be made, 3 no load succeeded.
// Needs a running QApplication; takes the browser.
int runHeadless(const HeadlessOptions& options, BrowserControl* browser, QTextStream& out,
                QTextStream& err, bool terminal);

// Leaves out of standard error the toolkit's and the engine's own diagnostics, which say
// nothing to someone running a load test, unless QT_LOGGING_RULES asks for them.
void keepOnlyOwnMessages();
