// A real copy of the program, started as "Launch Another Instance" starts it: its window
// comes up (its first display stores the window size), and it ends by its process id.
#include "harness.h"
#include "launcher.h"
#include "settingstable.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>

using namespace Qt::StringLiterals;

namespace {
// Starts detached like the program's own starter, and keeps the process id.
class PidStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override {
        qint64 pid = 0;
        const bool started = QProcess::startDetached(program, arguments, {}, &pid);
        pids.append(pid);
        return started;
    }
    QList<qint64> pids;
};
} // namespace

class TestLaunchEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void copyComesUp();
};

void TestLaunchEndToEnd::copyComesUp() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); // the copy inherits it
    const QString build = QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/.."_s);
    PidStarter starter;
    FakeMessages messages;
    FakeOpener opener;
    Launcher launcher(starter, opener, messages, ProgramInfo{build, u"vantrel"_s});

    launcher.mLaunchInstance_Click();
    QCOMPARE(starter.pids.size(), 1);
    QVERIFY(starter.pids[0] > 0);
    QVERIFY(messages.shown.isEmpty());

    IniSettingsStore store(config.path());
    QTRY_COMPARE_WITH_TIMEOUT(settings::read(store, settings::width, {}), u" 9600"_s, 30000);
    QCOMPARE(settings::read(store, settings::location, {}), build + u"/vantrel"_s);

    const pid_t pid = static_cast<pid_t>(starter.pids[0]);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 15000);
}

QTEST_MAIN(TestLaunchEndToEnd)
#include "e2e_launch.moc"
