#pragma once

class QString;
class QTextStream;
struct HeadlessOptions;

// A run without a window in several copies: each copy is a program of its own (its own
// engine processes, its own results file), started by this one with the same options and
// ended with it. Every copy starts at one moment: the one given, or one that this program
// chooses a few seconds ahead (`runtiming::copiesLead`). The progress line and the summary
// count the loads of every copy, read from their results files. SIGINT, SIGTERM or SIGHUP
// ends every copy, and the summary says the run ended early; a copy that has not ended 10 s
// later is killed. A copy that dies with this program (killed) gets SIGTERM from the system.
// A copy's messages come out on this program's standard error, line by line.
// Returns the exit code, the first that applies: 7 the whole duration had passed at the given
// moment (no copy started), 2 the results folder cannot be made or no copy could start its
// run, 5 a copy could not write lines of its results file (the summary counts them), 2 a copy
// did not run (each says why; the summary counts them), 6 a signal ended copies early (the
// summary says so), the code of a copy that ended with one no run ends with (or 7, too late),
// 4 a threshold failed, 3 no load of any copy succeeded, 0 the run finished.
// Needs a running QCoreApplication.
int runCopies(const HeadlessOptions& options, const QString& executable, QTextStream& out,
              QTextStream& err, bool terminal);
