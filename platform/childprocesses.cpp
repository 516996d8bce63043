/*
 * Lists this process's children by reading each /proc/<pid>/stat, lets orphaned descendants be
 * re-parented to this process, and ends its children by escalation. endAll repeats a round: reap
 * whatever has already ended, scan again, stop when none are left or `bound` has passed; otherwise
 * send SIGTERM once per child before half of `bound` and SIGKILL every round after, then sleep 10
 * ms.
 */
#include "childprocesses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <csignal>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace childprocesses {

namespace {

// This process's children, as /proc shows them now.
std::set<pid_t> children() {
    const pid_t self = ::getpid();
    std::set<pid_t> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // Entries that are not numbers, or whose process ended before its stat could be opened,
        // are skipped.
        if (!number || !stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (name) state ppid ...: the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // The name ends at the last ')', and two bytes on the state begins, so rest[1] is the
        // parent's pid: "42 (a) b) S 7 …" gives rest = ["S", "7", …].
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toInt() == self) {
            found.insert(pid);
        }
    }
    return found;
}

} // namespace

void adoptOrphans() {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

void endAll(std::chrono::milliseconds bound) {
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    std::set<pid_t> asked;
    for (;;) {
        // Reaping first drops ended children, whose stat would still name this process as their
        // parent.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        const std::set<pid_t> left = children();
        const auto elapsed = clock::now() - start;
        if (left.empty() || elapsed >= bound) {
            return;
        }
        for (const pid_t pid : left) {
            // With a bound of 2000 ms, each child gets SIGTERM once before 1000 ms and SIGKILL in
            // every round from then on.
            if (elapsed >= bound / 2) {
                ::kill(pid, SIGKILL);
            } else if (asked.insert(pid).second) {
                ::kill(pid, SIGTERM);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace childprocesses
