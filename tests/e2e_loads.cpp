// Every load recorded exactly once and truthfully, on the built program without a window,
// against the loopback server: the lines of the results file are counted against the
// requests the server saw. Pages near the delay, a page that refreshes itself, an endless
// script before a healthy page, a renderer killed under a load, signals during start-up, a
// parent killed while its copies start, a full disk, and users sharing one engine.
#include "httpfixture.h"
#include "loadrecord.h"
#include "programrun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QString ok = u"ok"_s;

// The column's value in each row.
QStringList column(const QList<QStringList>& rows, const QString& name) {
    const qsizetype at = LoadRecord::columns().indexOf(name);
    QStringList values;
    for (const QStringList& row : rows) {
        values.append(row.value(at));
    }
    return values;
}

// The requests the server saw whose target starts with `prefix`.
int requests(const HttpFixture& server, const QString& prefix) {
    return static_cast<int>(
        std::count_if(server.targets().begin(), server.targets().end(),
                      [&prefix](const QString& target) { return target.startsWith(prefix); }));
}

// Every row whole: every column there, the required ones filled, an outcome it may have.
void checkRows(const QList<QStringList>& rows) {
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), LoadRecord::columns().size());
        for (const QString& name : {u"time"_s, u"address"_s, u"outcome"_s, u"ms"_s}) {
            QVERIFY2(!row.value(LoadRecord::columns().indexOf(name)).isEmpty(),
                     qPrintable(row.join(u',')));
        }
        const QString outcome = row.value(LoadRecord::columns().indexOf(u"outcome"_s));
        QVERIFY2(outcomeFromName(outcome), qPrintable(outcome));
        const QString error = row.value(LoadRecord::columns().indexOf(u"error"_s));
        QCOMPARE(error.isEmpty(), outcome == ok);
    }
}

// The renderers of the program's engine: the processes its zygote forked (they keep the
// zygote's command line).
QList<int> renderers(int root) {
    QList<int> found;
    for (int pid : descendants(root)) {
        if (commandLine(pid).contains(u"--type=zygote"_s) &&
            commandLine(parentOf(pid)).contains(u"--type=zygote"_s)) {
            found.append(pid);
        }
    }
    return found;
}

// Any process still running the program of this folder.
bool anyRunning(const QString& program) {
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (isPid && alive(pid) && commandLine(pid).startsWith(program + u' ')) {
            return true;
        }
    }
    return false;
}
} // namespace

class TestLoads : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pageNearTheDelay();
    void pageThatRefreshesItself();
    void endlessScriptThenHealthyPage();
    void rendererKilledUnderALoad();
    void signalDuringStartUp_data();
    void signalDuringStartUp();
    void parentKilledWhileCopiesStart();
    void fullDisk();
    void usersShareOneEngine();
    void oddAddressesAndPasswords();
    void loadAfterACutOff();
    void errorPagesAndPopups();
    void redirectsDoNotJoinThePlan();
    void loadsWithoutADocument_data();
    void loadsWithoutADocument();
    void everyViewIsAFirstVisit();

private:
    // Runs the program to its end (at most `timeoutMs`); the rows of its results file.
    QList<QStringList> run(const QStringList& arguments, int timeoutMs, int* exitCode = nullptr);

    std::unique_ptr<HttpFixture>
        m_serverOwner; // a fresh one for each test: its counts are the test's
    HttpFixture* m_server = nullptr;
    std::unique_ptr<ProgramFolder> m_dir;
    QString m_err;
    QString m_out;
};

void TestLoads::init() {
    m_serverOwner = std::make_unique<HttpFixture>();
    m_server = m_serverOwner.get();
    m_dir = std::make_unique<ProgramFolder>();
    QVERIFY(m_dir->ready());
}

QList<QStringList> TestLoads::run(const QStringList& arguments, int timeoutMs, int* exitCode) {
    QProcess program;
    const QString results = m_dir->path(u"r.csv"_s);
    m_dir->start(program, arguments + QStringList{u"--results"_s, results});
    const bool ended = finished(program, timeoutMs);
    m_err = QString::fromUtf8(program.readAllStandardError());
    m_out = QString::fromUtf8(program.readAllStandardOutput());
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
        qWarning() << "did not end:" << m_err;
        return {};
    }
    if (exitCode) {
        *exitCode = program.exitCode();
    }
    return resultRows(results);
}

// A page the server holds 950 ms at a delay of 1 s: each load is one ok line with its own time,
// never less than the server held it. (One may miss its second on a busy host: then it is cut
// off by the step, and says so.)
void TestLoads::pageNearTheDelay() {
    const QString page = m_server->page(u"Held"_s, u"ffffff"_s, 950);
    int code = -1;
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({page}), u"--delay"_s,
                           u"1"_s, u"--loads"_s, u"6"_s},
                          40000, &code);
    QVERIFY2(code == 0, qPrintable(m_err));
    checkRows(rows);
    const QStringList outcomes = column(rows, u"outcome"_s);
    QVERIFY2(outcomes.count(ok) >= 5, qPrintable(outcomes.join(u' ')));
    for (const QStringList& row : rows) {
        QVERIFY2(row[5].toInt() >= 950, qPrintable(row.join(u',')));
        QVERIFY2(row[2] == ok || (row[2] == u"cut-off"_s && row[11] == u"next step"_s),
                 qPrintable(row.join(u',')));
    }
    QCOMPARE(rows.size(), requests(*m_server, u"/page?title=Held"_s));
}

// A load the page starts itself is a load of its own, at its own address.
void TestLoads::pageThatRefreshesItself() {
    const auto rows =
        run({u"--headless"_s, u"--list"_s, m_dir->writeList({m_server->url(u"/refreshonce"_s)}),
             u"--delay"_s, u"3"_s, u"--loads"_s, u"2"_s},
            30000);
    checkRows(rows);
    QCOMPARE(column(rows, u"address"_s), QStringList({m_server->url(u"/refreshonce"_s),
                                                      m_server->url(u"/page?title=Refreshed"_s)}));
    QCOMPARE(column(rows, u"outcome"_s), QStringList({ok, ok}));
    QCOMPARE(requests(*m_server, u"/refreshonce"_s), 1);
    QCOMPARE(requests(*m_server, u"/page?title=Refreshed"_s), 1);
}

// A page whose script never ends holds its renderer; the healthy page after it loads in a
// fresh one, timed from its own start, at every step.
void TestLoads::endlessScriptThenHealthyPage() {
    const QString endless = m_server->url(u"/endless?when=load"_s);
    const QString healthy = m_server->page(u"Healthy"_s);
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({endless, healthy}),
                           u"--delay"_s, u"1"_s, u"--duration"_s, u"9"_s},
                          40000);
    checkRows(rows);
    int healthyLoads = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row[1] == healthy) {
            ++healthyLoads;
            // Only the run's last load may be cut off, by the run's end.
            const bool endedByTheRun =
                i == rows.size() - 1 && row[2] == u"cut-off"_s && row[11] == u"run ended"_s;
            QVERIFY2((row[2] == ok && row[5].toInt() < 1000) || endedByTheRun,
                     qPrintable(row.join(u',')));
        } else {
            QCOMPARE(row[1], endless);
        }
    }
    QVERIFY2(healthyLoads >= 3, qPrintable(QString::number(healthyLoads)));
    QCOMPARE(healthyLoads, requests(*m_server, u"/page?title=Healthy"_s));
    QCOMPARE(rows.size() - healthyLoads, requests(*m_server, u"/endless"_s));
}

// A renderer that dies under a committed load fails that load, and says why; the next load is
// whole.
void TestLoads::rendererKilledUnderALoad() {
    QProcess program;
    const QString results = m_dir->path(u"r.csv"_s);
    const QString page = m_server->url(u"/withimage?delay=1500"_s);
    m_dir->start(program, {u"--headless"_s, u"--list"_s, m_dir->writeList({page}), u"--delay"_s,
                           u"3"_s, u"--loads"_s, u"2"_s, u"--results"_s, results});
    QTRY_VERIFY_WITH_TIMEOUT(requests(*m_server, u"/image"_s) == 1, 20000);
    const QList<int> running = renderers(static_cast<int>(program.processId()));
    QCOMPARE(running.size(), 1);
    QCOMPARE(::kill(running.first(), SIGKILL), 0);
    QVERIFY(finished(program, 30000));
    const auto rows = resultRows(results);
    checkRows(rows);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][2], u"failed"_s);
    QVERIFY2(rows[0][11].startsWith(u"renderer ended"_s), qPrintable(rows[0][11]));
    QCOMPARE(rows[1][2], ok);
    QCOMPARE(requests(*m_server, u"/withimage"_s), 2);
}

void TestLoads::signalDuringStartUp_data() {
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<bool>("afterResults"); // counted from the results file's appearance
    for (int ms : {0, 20, 60, 150, 400}) {
        QTest::addRow("%d ms after the start", ms) << ms << false;
    }
    for (int ms : {10, 30, 50}) {
        QTest::addRow("%d ms after the results file", ms) << ms << true;
    }
}

// A signal at any moment of the start ends the run soon, and nothing of it stays behind.
void TestLoads::signalDuringStartUp() {
    QFETCH(int, afterMs);
    QFETCH(bool, afterResults);
    QProcess program;
    const QString results = m_dir->path(u"r.csv"_s);
    m_dir->start(program, {u"--headless"_s, u"--list"_s, m_dir->writeList({m_server->page(u"S"_s)}),
                           u"--duration"_s, u"60"_s, u"--results"_s, results});
    QVERIFY(program.waitForStarted());
    const int pid = static_cast<int>(program.processId());
    if (afterResults) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(results), 10000);
    }
    QTest::qWait(afterMs);
    std::set<int> tree = descendants(pid);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(finished(program, 5000), "the run did not end");
    qInfo() << "ended" << clock.elapsed() << "ms after the signal, exit" << program.exitStatus()
            << program.exitCode();
    QVERIFY(clock.elapsed() < 3000);
    if (afterResults) {
        // The run had begun: it ended as it ends on its own, summary and all.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY(program.readAllStandardOutput().contains("\ntotal "));
    }
    while (std::any_of(tree.begin(), tree.end(), alive) && clock.elapsed() < 10000) {
        QTest::qWait(100);
    }
    QVERIFY(!std::any_of(tree.begin(), tree.end(), alive));
    const QByteArray written = [&results] {
        QFile file(results);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(written.isEmpty() || written.endsWith("\r\n"));
}

// Copies never outlive their parent, also when it is killed while it starts them.
void TestLoads::parentKilledWhileCopiesStart() {
    const QString executable = m_dir->path(u"prog/vantrel"_s);
    for (int afterMs : {30, 120, 400}) {
        QProcess program;
        m_dir->start(program,
                     {u"--headless"_s, u"--list"_s, m_dir->writeList({m_server->page(u"K"_s)}),
                      u"--duration"_s, u"60"_s, u"--copies"_s, u"4"_s, u"--results"_s,
                      m_dir->path(u"k%1.csv"_s.arg(afterMs))});
        QVERIFY(program.waitForStarted());
        QTest::qWait(afterMs);
        program.kill();
        QVERIFY(program.waitForFinished(5000));
        QTRY_VERIFY2_WITH_TIMEOUT(
            !anyRunning(executable),
            qPrintable(u"copies outlive a parent killed after %1 ms"_s.arg(afterMs)), 10000);
    }
}

// A results folder that fills: no half line stays, the failure is said once at once, the
// summary counts the lines lost, and the run ends with 5. The folder is a small file system of
// the test's own where the system lets it make one; else the file's size is limited.
void TestLoads::fullDisk() {
    const QString page = m_server->url(u"/page?title=Full&pad="_s + QString(1500, u'x'));
    const QString list = m_dir->writeList({page});
    const QString folder = m_dir->path(u"full"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString kept = m_dir->path(u"kept.csv"_s);
    const QStringList run = {m_dir->path(u"prog/vantrel"_s),
                             u"--headless"_s,
                             u"--list"_s,
                             list,
                             u"--delay"_s,
                             u"1"_s,
                             u"--loads"_s,
                             u"6"_s,
                             u"--results"_s,
                             folder + u"/r.csv"_s};
    QProcess probe;
    probe.start(u"unshare"_s, {u"--mount"_s, u"--map-root-user"_s, u"true"_s});
    const bool namespaces = probe.waitForFinished(5000) && probe.exitCode() == 0;
    QProcess program;
    program.setProcessEnvironment(m_dir->environment());
    program.setWorkingDirectory(m_dir->path(QString()));
    if (namespaces) {
        // A tmpfs of two pages in a mount namespace of the run's own; the file is copied out
        // before the namespace goes.
        const QString shell = u"mount -t tmpfs -o size=8k tmpfs \"$0\" || exit 99; \"$@\"; "
                              u"code=$?; cp \"$0/r.csv\" \"%1\"; exit $code"_s.arg(kept);
        program.start(
            u"unshare"_s,
            QStringList{u"--mount"_s, u"--map-root-user"_s, u"sh"_s, u"-c"_s, shell, folder} + run);
        qInfo() << "the results folder: a tmpfs of 8 KiB";
    } else {
        program.setChildProcessModifier([] {
            const struct rlimit limit = {8192, 8192};
            ::signal(SIGXFSZ, SIG_IGN);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        program.start(run.first(), run.mid(1));
        qInfo() << "no mount namespace here: the results file limited to 8 KiB";
    }
    QVERIFY(finished(program, 40000));
    m_err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() != 99, "the test's file system could not be made");
    QVERIFY2(program.exitCode() == 5, qPrintable(m_err));
    if (!namespaces) {
        QVERIFY(QFile::copy(folder + u"/r.csv"_s, kept));
    }
    QCOMPARE(m_err.count(u"cannot write to the results file"_s), 1);
    QVERIFY2(m_err.contains(QRegularExpression(u"vantrel: \\d+ of \\d+ results lines could not be "
                                               u"written"_s)),
             qPrintable(m_err));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const auto rows = resultRows(kept);
    checkRows(rows);
    QVERIFY(rows.size() >= 1 && rows.size() < 6);
}

// Users of one process share its engine, and nothing else: each its own renderer and profile
// (a cookie one user's page set is sent by that user alone), and a renderer that dies costs
// only its own user's load.
void TestLoads::usersShareOneEngine() {
    QProcess program;
    const QString results = m_dir->path(u"r.csv"_s);
    // The first step loads the second entry: each user gets a cookie of its own, then asks for
    // the page and its image.
    const QStringList list = {m_server->url(u"/withimage?delay=2500"_s),
                              m_server->url(u"/cookie"_s)};
    m_dir->start(program,
                 {u"--headless"_s, u"--list"_s, m_dir->writeList(list), u"--users"_s, u"3"_s,
                  u"--delay"_s, u"3"_s, u"--loads"_s, u"6"_s, u"--results"_s, results});
    QTRY_VERIFY_WITH_TIMEOUT(requests(*m_server, u"/image"_s) == 3, 30000);
    const QList<int> running = renderers(static_cast<int>(program.processId()));
    QVERIFY2(running.size() >= 3, qPrintable(QString::number(running.size())));
    // The renderer of one user goes; the others' loads go on.
    QCOMPARE(::kill(running.first(), SIGKILL), 0);
    QVERIFY(finished(program, 40000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    const auto rows = resultRows(results);
    checkRows(rows);
    QVERIFY2(rows.size() ==
                 requests(*m_server, u"/cookie"_s) + requests(*m_server, u"/withimage"_s),
             qPrintable(column(rows, u"address"_s).join(u' ') + u" | "_s +
                        m_server->targets().join(u' ')));
    const QStringList users = column(rows, u"user"_s);
    QCOMPARE(QSet<QString>(users.begin(), users.end()), (QSet<QString>{u"1"_s, u"2"_s, u"3"_s}));
    // One load lost with its renderer; the others ended, or the run's end cut them off.
    int failed = 0;
    for (const QStringList& row : rows) {
        if (row[2] == u"failed"_s) {
            ++failed;
            QVERIFY2(row[11].startsWith(u"renderer ended"_s), qPrintable(row.join(u',')));
        } else if (row[2] != ok) {
            QVERIFY2(row[11] == u"run ended"_s, qPrintable(row.join(u',')));
        }
    }
    QCOMPARE(failed, 1);
    // No user's request carries another user's cookie: each user's first request for the
    // cookie page carries none, and the three users ask for the page with three cookies.
    int cookiePages = 0;
    QSet<QByteArray> cookies;
    for (int i = 0; i < m_server->targets().size(); ++i) {
        const QByteArray& head = m_server->heads().at(i);
        if (m_server->targets().at(i) == u"/cookie"_s && ++cookiePages <= 3) {
            QVERIFY2(!head.contains("Cookie:"), head.constData());
        }
        if (m_server->targets().at(i).startsWith(u"/withimage"_s)) {
            const qsizetype at = head.indexOf("user=");
            QVERIFY2(at >= 0, head.constData());
            cookies.insert(head.mid(at, head.indexOf('\r', at) - at));
        }
    }
    QCOMPARE(cookies.size(), 3);
}

// Addresses as the engine loads them (a scheme first, so that no cell starts a spreadsheet's
// formula), a password never written, and wrong credentials sent at most once a load.
void TestLoads::oddAddressesAndPasswords() {
    const QString port = QString::number(QUrl(m_server->url(u"/"_s)).port());
    const QStringList list = {u"@127.0.0.1:%1/page?title=At&x=HYPERLINK(1)"_s.arg(port),
                              u"http://user:wrong@127.0.0.1:%1/auth"_s.arg(port), u"+1+1"_s};
    int code = -1;
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList(list), u"--delay"_s,
                           u"1"_s, u"--loads"_s, u"4"_s},
                          30000, &code);
    QVERIFY2(code == 0, qPrintable(m_err));
    QVERIFY2(m_err.contains(u"site list entries that make no address, skipped (1): \"+1+1\""_s),
             qPrintable(m_err));
    checkRows(rows);
    QCOMPARE(rows.size(), 4);
    for (const QStringList& row : rows) {
        QVERIFY2(row[1].startsWith(u"http://"_s), qPrintable(row[1]));
        QVERIFY(!row[1].contains(u"wrong"_s));
    }
    QVERIFY(column(rows, u"address"_s).contains(u"http://user:***@127.0.0.1:%1/auth"_s.arg(port)));
    QVERIFY(!m_err.contains(u"wrong"_s) && !m_out.contains(u"wrong"_s));
    QVERIFY(m_out.contains(u"http://user:***@127.0.0.1:%1/auth"_s.arg(port)));
    // Each load of the page that asks for a password: the engine asks, is refused, sends the
    // address's credentials once, is refused again, and the refusal is shown.
    const qsizetype authLoads =
        column(rows, u"address"_s).count(u"http://user:***@127.0.0.1:%1/auth"_s.arg(port));
    int authorized = 0;
    for (const QByteArray& head : m_server->heads()) {
        authorized += head.contains("Authorization:") ? 1 : 0;
    }
    QVERIFY2(authorized <= authLoads,
             qPrintable(u"%1 for %2 loads"_s.arg(authorized).arg(authLoads)));
    QVERIFY(requests(*m_server, u"/auth"_s) <= 2 * authLoads);
    QCOMPARE(rows.size(), requests(*m_server, u"/page?title=At"_s) + authLoads);
}

// The load after one the step cut off is timed from its own start, and closes only at its
// own end: its figures are its document's. The load under way when the run's time is up gets
// its line too.
void TestLoads::loadAfterACutOff() {
    const QString slow = m_server->page(u"Slow"_s, u"ffffff"_s, 1400);
    const QString fast = m_server->page(u"Fast"_s, u"ffffff"_s, 200);
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({slow, fast}),
                           u"--delay"_s, u"1"_s, u"--duration"_s, u"7"_s},
                          30000);
    checkRows(rows);
    int fastLoads = 0;
    for (const QStringList& row : rows) {
        if (row[11] == u"run ended"_s) {
            QCOMPARE(row, rows.last()); // the load under way at the end, cut off by it
            fastLoads += row[1] == fast ? 1 : 0;
        } else if (row[1] == fast) {
            ++fastLoads;
            QVERIFY2(row[2] == ok, qPrintable(row.join(u',')));
            const int ms = row[5].toInt();
            QVERIFY2(ms >= 200 && ms < 900, qPrintable(row.join(u',')));
            QVERIFY2(row[6].toDouble() >= 200 && row[7].toDouble() > 0 && row[8].toDouble() > 0,
                     qPrintable(row.join(u',')));
        } else {
            QVERIFY2(row[2] == u"cut-off"_s && row[11] == u"next step"_s,
                     qPrintable(row.join(u',')));
        }
    }
    QVERIFY(fastLoads >= 3);
    QCOMPARE(fastLoads, requests(*m_server, u"/page?title=Fast"_s));
    QCOMPARE(rows.size() - fastLoads, requests(*m_server, u"/page?title=Slow"_s));
}

// An error without a body is shown in a page of the engine's own: the line has the status and
// its reason, and none of that page's figures. A page that opens many windows is a load like
// any other.
void TestLoads::errorPagesAndPopups() {
    const QString missing = m_server->url(u"/emptymissing"_s);
    const QString popups = m_server->url(u"/popups"_s);
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({missing, popups}),
                           u"--delay"_s, u"1"_s, u"--loads"_s, u"4"_s},
                          30000);
    checkRows(rows);
    QCOMPARE(rows.size(), 4);
    for (const QStringList& row : rows) {
        if (row[1] == missing) {
            QCOMPARE(row.mid(2, 2), QStringList({u"http-error"_s, u"404"_s}));
            QCOMPARE(row[11], u"Not Found"_s);
            QCOMPARE(row.mid(6, 4), QStringList({QString(), QString(), QString(), QString()}));
        } else {
            QCOMPARE(row[1], popups);
            QCOMPARE(row[2], ok);
        }
    }
    QCOMPARE(requests(*m_server, u"/page?title=P"_s), 0); // no popup was opened
}

// A run's site list is its plan: an address a redirect reaches does not join it, and each step
// loads the entry that comes next.
void TestLoads::redirectsDoNotJoinThePlan() {
    const QString redirect = m_server->url(u"/redirect?to=/page%3Ftitle%3DTarget"_s);
    const QString other = m_server->page(u"Other"_s);
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({redirect, other}),
                           u"--delay"_s, u"1"_s, u"--loads"_s, u"4"_s},
                          30000);
    checkRows(rows);
    QCOMPARE(column(rows, u"address"_s), QStringList({other, redirect, other, redirect}));
    QCOMPARE(requests(*m_server, u"/redirect"_s), 2);
    QCOMPARE(requests(*m_server, u"/page?title=Target"_s), 2);
}

void TestLoads::loadsWithoutADocument_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("error");
    QTest::addRow("204 No Content") << u"/nocontent"_s << ok << QString();
    QTest::addRow("304 to a request that named no version") << u"/notmodified"_s << ok << QString();
    QTest::addRow("an attachment")
        << u"/attachment"_s << u"failed"_s << u"download, not a page (text/csv)"_s;
    QTest::addRow("a PDF") << u"/pdf"_s << u"failed"_s
                           << u"download, not a page (application/pdf)"_s;
}

// An answer that brings no document ends its load when the engine stops it, typed or started
// by the page (a link it clicks): the line says what came, timed to that moment, without page
// figures. Nothing is downloaded.
void TestLoads::loadsWithoutADocument() {
    QFETCH(QString, path);
    QFETCH(QString, outcome);
    QFETCH(QString, error);
    // Where the engine would save downloads.
    const QString downloads = m_dir->path(u"downloads"_s);
    QVERIFY(QDir().mkpath(m_dir->path(u"config"_s)));
    QFile dirs(m_dir->path(u"config/user-dirs.dirs"_s));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"" + downloads.toUtf8() + "\"\n");
    dirs.close();
    const QString target = m_server->url(path);
    const QString link = m_server->url(u"/linkto?to="_s + path);
    // The first step loads the second entry: the page that clicks its link, then the address.
    const auto rows = run({u"--headless"_s, u"--list"_s, m_dir->writeList({target, link}),
                           u"--delay"_s, u"2"_s, u"--loads"_s, u"3"_s},
                          30000);
    checkRows(rows);
    QCOMPARE(column(rows, u"address"_s), QStringList({link, target, target}));
    QCOMPARE(rows[0][2], ok);
    for (const QStringList& row : rows.mid(1)) {
        QCOMPARE(row[2], outcome);
        QCOMPARE(row[3], QString()); // the engine does not tell the status of such an answer
        QCOMPARE(row[11], error);
        QVERIFY2(row[5].toInt() < 2000, qPrintable(row.join(u',')));
        QCOMPARE(row.mid(6, 4), QStringList({QString(), QString(), QString(), QString()}));
        QCOMPARE(row.mid(13, 6), QStringList(6, QString()));
    }
    QCOMPARE(requests(*m_server, path), 2);
    QVERIFY(!QFileInfo::exists(downloads) || QDir(downloads).isEmpty());
    QDirIterator files(m_dir->path(QString()), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!file.contains(u"vantrel-fixture"_s) && !file.endsWith(u".pdf"_s),
                 qPrintable(file));
    }
}

// Without the cache every view is a first visit: credentials an address gave are not sent to
// the next load of the same page without them, and a service worker a page registered does
// not answer the next view of it. The user's cookies stay.
void TestLoads::everyViewIsAFirstVisit() {
    const QString port = QString::number(QUrl(m_server->url(u"/"_s)).port());
    const QString cookie = m_server->url(u"/cookie"_s);
    const QString plain = m_server->url(u"/auth"_s);
    const QString withPassword = u"http://user:pass@127.0.0.1:%1/auth"_s.arg(port);
    const QString worker = m_server->url(u"/serviceworker"_s);
    // The first step loads the second entry.
    const auto rows = run({u"--headless"_s, u"--list"_s,
                           m_dir->writeList({worker, cookie, withPassword, plain, worker}),
                           u"--delay"_s, u"2"_s, u"--loads"_s, u"5"_s},
                          60000);
    checkRows(rows);
    const QString shown = u"http://user:***@127.0.0.1:%1/auth"_s.arg(port);
    QCOMPARE(column(rows, u"address"_s), QStringList({cookie, shown, plain, worker, worker}));
    QCOMPARE(column(rows, u"status"_s),
             QStringList({u"200"_s, u"200"_s, u"401"_s, u"200"_s, u"200"_s}));
    QCOMPARE(requests(*m_server, u"/serviceworker"_s), 2);
    // The load without the password went out with the cookie of the first view.
    const qsizetype last = m_server->targets().lastIndexOf(u"/auth"_s);
    QVERIFY(last >= 0);
    QVERIFY2(m_server->heads().at(last).contains("Cookie: user=") &&
                 !m_server->heads().at(last).contains("Authorization:"),
             m_server->heads().at(last).constData());
}

QTEST_GUILESS_MAIN(TestLoads)
#include "e2e_loads.moc"
