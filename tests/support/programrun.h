#pragma once

#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <set>

// The built program, copied into a program folder of its own in a fresh temporary folder, run
// as a process with no display and a settings folder of its own.
class ProgramFolder {
public:
    ProgramFolder();
    bool ready() const { return m_ready; }
    // A path inside the temporary folder (the working folder of the program).
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString programFolder() const { return path(QStringLiteral("prog")); }

    void start(QProcess& program, const QStringList& arguments) const;
    // The environment the program runs in: no display, settings of its own.
    QProcessEnvironment environment() const;
    // Writes a site list (CR LF lines) and returns its path.
    QString writeList(const QStringList& addresses,
                      const QString& name = QStringLiteral("list.txt")) const;

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

// Waits for the program to end while the event loop (a loopback server) runs on.
bool finished(QProcess& program, int timeoutMs);
// Every process descending from `root`, as /proc shows them now.
std::set<int> descendants(int root);
bool alive(int pid);
int parentOf(int pid);
// The command line of a process, its words joined by blanks.
QString commandLine(int pid);
// The records of a results file, its header left out.
QList<QStringList> resultRows(const QString& path);
