/*
 * Runs the built program in a temporary folder of its own and inspects what it leaves behind.
 * ProgramFolder makes the prog and config folders and copies the program in; start then runs it
 * there with no display and with its settings folder pointed at config. The free functions read
 * /proc to find a process's descendants, state, parent and command line, finished waits while the
 * event loop keeps running, and resultRows reads a results file.
 */
#include "programrun.h"

#include "csvreader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

ProgramFolder::ProgramFolder() {
    // The && chain stops at the first failure, so ready() is true only when the folder exists,
    // both subfolders were made and the copy succeeded.
    m_ready = m_dir.isValid() && QDir().mkpath(path(u"prog"_s)) &&
              QDir().mkpath(path(u"config"_s)) &&
              QFile::copy(QCoreApplication::applicationDirPath() + u"/../vantrel"_s,
                          path(u"prog/vantrel"_s));
}

QProcessEnvironment ProgramFolder::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display variables left, the program has no display to connect to, and
    // QT_LOGGING_RULES set for the tests does not reach it.
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"QT_LOGGING_RULES"_s);
    // The config folder starts empty, so each run begins with no saved settings.
    environment.insert(u"XDG_CONFIG_HOME"_s, path(u"config"_s));
    return environment;
}

void ProgramFolder::start(QProcess& program, const QStringList& arguments) const {
    program.setProcessEnvironment(environment());
    program.setWorkingDirectory(m_dir.path());
    program.start(path(u"prog/vantrel"_s), arguments);
}

QString ProgramFolder::writeList(const QStringList& addresses, const QString& name) const {
    const QString file = path(name);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        // Every address is followed by CR LF, the last one too: {"a","b"} gives "a\r\nb\r\n". If
        // the file cannot be opened, the path is returned all the same.
        out.write(addresses.join(u"\r\n"_s).toUtf8() + "\r\n");
    }
    return file;
}

bool finished(QProcess& program, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // QTest::qWait runs the event loop every 50 ms, so a server in this process goes on answering;
    // a program still running at the timeout is left running and false is returned.
    while (program.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        QTest::qWait(50);
    }
    return program.state() == QProcess::NotRunning;
}

std::set<int> descendants(int root) {
    std::map<int, std::vector<int>> children;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        QFile stat(u"/proc/%1/stat"_s.arg(entry));
        // Non-numeric entries and processes gone before their stat could be opened are skipped.
        if (!isPid || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // Splitting after the last ')' gets past any ')' in the name: "42 (a) b) S 7 ..." gives
        // rest[0] "S", the state, and rest[1] "7", the parent.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1) {
            children[rest[1].toInt()].push_back(pid);
        }
    }
    std::set<int> found;
    std::vector<int> open = {root};
    while (!open.empty()) {
        const int pid = open.back();
        open.pop_back();
        for (int child : children[pid]) {
            // The found set keeps each pid from being walked twice; root itself is never added.
            if (found.insert(child).second) {
                open.push_back(child);
            }
        }
    }
    return found;
}

bool alive(int pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    // The state letter follows ") "; a zombie, ended but not yet reaped, counts as not alive.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

int parentOf(int pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray line = stat.readAll();
    // Returns 0 when the process is gone or the line has no parent field.
    return line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt();
}

QString commandLine(int pid) {
    QFile file(u"/proc/%1/cmdline"_s.arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Arguments are separated and ended by NUL, so "a\0b\0" becomes "a b ", with a trailing blank.
    return QString::fromLocal8Bit(file.readAll().replace('\0', ' '));
}

QList<QStringList> resultRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QStringList> rows = readCsv(file.readAll());
    if (!rows.isEmpty()) {
        // The first row is the header.
        rows.removeFirst();
    }
    return rows;
}
