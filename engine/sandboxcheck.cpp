#include "sandboxcheck.h"

#include "failurelog.h"
#include "processnamespaces.h"

#include <atomic>

using namespace Qt::StringLiterals;

bool sandboxcheck::offOnPurpose() {
    return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
           qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

std::optional<QString> sandboxcheck::firstRenderer(qint64 pid) {
    static std::atomic<bool> checked = false;
    if (pid <= 0 || checked.exchange(true)) {
        return std::nullopt;
    }
    if (offOnPurpose()) {
        qCWarning(failureLog) << "sandbox: off on purpose (QTWEBENGINE_DISABLE_SANDBOX or "
                                 "--no-sandbox; the program turns it off itself as root)";
        return std::nullopt;
    }
    const auto shared =
        sharedNamespaces(namespacesOf(u"self"_s), namespacesOf(QString::number(pid)));
    if (!shared) {
        qCWarning(failureLog) << "sandbox: the namespaces of renderer" << pid
                              << "cannot be read; its sandbox is not known";
        return std::nullopt;
    }
    if (shared->isEmpty()) {
        return std::nullopt;
    }
    const QString line = weakSandboxLine(*shared);
    qCWarning(failureLog).noquote() << "sandbox:" << line;
    return line;
}
