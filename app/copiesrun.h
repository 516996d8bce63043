#pragma once

class QString;
class QTextStream;
struct HeadlessOptions;

// A run without a window in several copies: each copy is a program of its own (its own
// engine processes, its own results file), started by this one with the same options and
// ended with it. The progress line and the summary count the loads of every copy, read from
// their results files. SIGINT or SIGTERM ends every copy; a copy that has not ended 10 s
// later is killed. A copy that dies with this program (killed) gets SIGTERM from the system.
// A copy's messages come out on this program's standard error, line by line.
// Returns the exit code: 0 the run finished, 2 the results folder cannot be made or a copy
// could not start its run (each says why; the summary counts them), 3 no load of any copy
// succeeded, 4 a threshold failed, 5 a copy could not write lines of its results file (the
// summary counts them), or the code of a copy that ended with one no run ends with.
// Needs a running QCoreApplication.
int runCopies(const HeadlessOptions& options, const QString& executable, QTextStream& out,
              QTextStream& err, bool terminal);
