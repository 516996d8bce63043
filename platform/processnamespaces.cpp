/*
 * Reads a process's user, PID and network namespace names from its /proc links, compares this
 * program's with a renderer's, and words the ones they share as a line for the user. A caller
 * first takes namespacesOf for "self" and for the renderer, then passes both to sharedNamespaces,
 * and hands a non-empty result to weakSandboxLine.
 */
#include "processnamespaces.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {
QString link(const QString& process, const QString& kind) {
    // The link's last part after a slash is kept; an unreadable link gives an empty target and so
    // an empty name, which sharedNamespaces treats as unknown.
    return QFile::symLinkTarget(u"/proc/%1/ns/%2"_s.arg(process, kind)).section(u'/', -1);
}
} // namespace

ProcessNamespaces namespacesOf(const QString& process) {
    return {link(process, u"user"_s), link(process, u"pid"_s), link(process, u"net"_s)};
}

std::optional<QStringList> sharedNamespaces(const ProcessNamespaces& program,
                                            const ProcessNamespaces& renderer) {
    const std::pair<QString, QString> kinds[] = {
        {program.user, renderer.user}, {program.pid, renderer.pid}, {program.net, renderer.net}};
    const QStringList names = {u"user"_s, u"pid"_s, u"net"_s};
    QStringList shared;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        // One unreadable name on either side makes the whole answer unknown, not a partial list.
        if (kinds[i].first.isEmpty() || kinds[i].second.isEmpty()) {
            return std::nullopt;
        }
        if (kinds[i].first == kinds[i].second) {
            shared.append(names[static_cast<qsizetype>(i)]);
        }
    }
    return shared;
}

QString weakSandboxLine(const QStringList& shared) {
    QStringList words;
    for (const QString& kind : shared) {
        // Any kind other than "user" or "pid" is worded as "network".
        words.append(kind == u"user"_s ? u"user"_s : kind == u"pid"_s ? u"PID"_s : u"network"_s);
    }
    QString named = words.join(u", "_s);
    if (words.size() > 1) {
        // For {"user", "pid", "net"} the first two are joined by a comma and the last by "and":
        // "user, PID and network"; a single kind stays as it is.
        named = words.mid(0, words.size() - 1).join(u", "_s) + u" and "_s + words.last();
    }
    return u"vantrel: the engine's sandbox has lost a layer: its renderers share this program's "
           u"%1 %2, which the system would not let it make (as under a container runtime's "
           u"default seccomp profile); allow them (a seccomp profile that does), or turn the "
           u"sandbox off knowingly with QTWEBENGINE_DISABLE_SANDBOX=1"_s.arg(
               named, words.size() > 1 ? u"namespaces"_s : u"namespace"_s);
}
