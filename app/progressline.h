#pragma once

#include <QElapsedTimer>
#include <QString>

class QTextStream;
struct AddressStatistics;

// The one line a run without a window shows while it runs: loads done, failures and the
// median load time. On a terminal it is redrawn in place; elsewhere (a pipe, a log file) a
// line is written every few seconds.
class ProgressLine {
public:
    ProgressLine(QTextStream& err, bool terminal);

    // `force` writes the line now even where lines are written only every few seconds.
    void show(const AddressStatistics& total, bool force = false);
    // A message on a line of its own; on a terminal the progress line is redrawn below it.
    void say(const QString& message);
    // Leaves the last line standing.
    void end();

    static QString text(const AddressStatistics& total, qint64 elapsedMs);
    static constexpr qint64 logEveryMs = 5000;

private:
    QTextStream& m_err;
    bool m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastLogged = -1;
    QString m_line; // as last drawn on the terminal
};
