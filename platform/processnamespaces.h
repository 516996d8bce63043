#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The namespaces a process lives in, as /proc names them ("user:[4026531837]"): two processes
// are in the same namespace when the names are the same. Empty where a link could not be read
// (a process that has ended, or one this program may not look into).
struct ProcessNamespaces {
    QString user;
    QString pid;
    QString net;
};

// The namespaces of a process, by its id, or "self" for this program's own.
ProcessNamespaces namespacesOf(const QString& process);

// Which of the renderer's namespaces are this program's own: "user", "pid", "net", in that
// order; empty when it has its own of each, as the engine's sandbox gives it. None when a link
// of either could not be read: nothing can be told then.
std::optional<QStringList> sharedNamespaces(const ProcessNamespaces& program,
                                            const ProcessNamespaces& renderer);

// The one line that says the engine's sandbox runs without the namespaces named (from
// sharedNamespaces), and what to do about it.
QString weakSandboxLine(const QStringList& shared);
