#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

// The program's command line. Without arguments the program opens its window. With them:
//   --help, --version
//   --report FILE... [--format text|csv|json]: sums up results files
// (--headless, which needs the browser engine, is answered by the program itself.)
// Returns the exit code when the arguments were the command line's to answer: 0 done, 2 bad
// arguments, a file that cannot be read or written, or an output that is one of the files
// read (one line naming the problem). (What reaches `out` is the caller's to check.)
std::optional<int> runCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);
