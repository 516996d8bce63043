// The program run from the command line without a window: with no display at all, in one
// copy and in several, stopped by a signal, and refusing bad arguments with one line.
#include "csvreader.h"
#include "filesizelimit.h"
#include "httpfixture.h"
#include "loadrecord.h"
#include "programrun.h"
#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <set>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
int resultLines(const QString& path) {
    return static_cast<int>(resultRows(path).size());
}

constexpr int noUserNamespace = 97; // the exit code of a child that could not get one

void writeProc(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()) {
        ::_exit(noUserNamespace);
    }
    ::close(fd);
}

// Runs the program in a user namespace of its own as user 1000, not root (as root it turns
// its sandbox off itself). With `forbidden`, it may make no user namespace in there, as under a
// container runtime's default seccomp profile: the engine's renderers then run in the
// program's namespaces, and the engine goes on without a word.
void inUserNamespace(QProcess& program, bool forbidden) {
    const QByteArray users = "1000 " + QByteArray::number(::geteuid()) + " 1";
    const QByteArray groups = "1000 " + QByteArray::number(::getegid()) + " 1";
    program.setChildProcessModifier([users, groups, forbidden] {
        if (::unshare(CLONE_NEWUSER) != 0) {
            ::_exit(noUserNamespace);
        }
        writeProc("/proc/self/setgroups", "deny");
        writeProc("/proc/self/uid_map", users);
        writeProc("/proc/self/gid_map", groups);
        if (forbidden) {
            writeProc("/proc/sys/user/max_user_namespaces", "0");
        }
    });
}
} // namespace

class TestHeadless : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sixLoadsWithoutADisplay();
    void snapshotNameTooLong();
    void twoCopiesAndTheirReport();
    void noLoadSucceeds();
    void thresholdFailsTheRun();
    void resultsOnStandardOutput();
    void standardOutputFails_data();
    void standardOutputFails();
    void copyThatDoesNotRunFailsTheRun();
    void copiesCountLinesNotWritten();
    void badArguments_data();
    void badArguments();
    void signalEndsTheRun_data();
    void signalEndsTheRun();
    void startsAtTheMoment_data();
    void startsAtTheMoment();
    void comesLate_data();
    void comesLate();
    void sandboxLosesALayer_data();
    void sandboxLosesALayer();

private:
    void start(QProcess& program, const QStringList& arguments) {
        m_dir->start(program, arguments);
    }
    QString writeList(const QStringList& addresses) { return m_dir->writeList(addresses); }

    HttpFixture m_server;
    std::unique_ptr<ProgramFolder> m_dir;
};

void TestHeadless::init() {
    m_dir = std::make_unique<ProgramFolder>();
    QVERIFY(m_dir->ready());
}

// Six loads at a delay of one second, with no X server: six lines in a new file under the
// program folder's results/, a picture of each page, a summary, a progress line, and no
// stored setting touched.
void TestHeadless::sixLoadsWithoutADisplay() {
    const QString list = writeList({m_server.page(u"A"_s), m_server.page(u"B"_s)});
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--delay"_s, u"1"_s, u"--loads"_s, u"6"_s,
                    u"--snapshots"_s, u"pictures"_s});
    QVERIFY(finished(program, 60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(err));

    const QStringList files = QDir(m_dir->path(u"prog/results"_s)).entryList({u"*.csv"_s});
    QCOMPARE(files.size(), 1);
    QFile file(m_dir->path(u"prog/results/"_s + files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = readCsv(file.readAll());
    QCOMPARE(rows.size(), 7); // the header and six loads
    for (const QStringList& row : rows.mid(1)) {
        QCOMPARE(row.size(), LoadRecord::columns().size());
        QCOMPARE(row[2], u"ok"_s);
    }
    QVERIFY(m_server.targets().filter(u"/page"_s).size() >= 6);
    for (const QString& title : {u"A"_s, u"B"_s}) {
        const QImage picture(
            m_dir->path(u"pictures/"_s + Snapshot::snapshotName(m_server.page(title)) + u".bmp"_s),
            "BMP");
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() > 100 && picture.height() > 100);
    }

    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(u"\\ntotal +6 +6 "_s)), qPrintable(out));
    QVERIFY2(err.contains(u"vantrel: 6 loads, 0 failures, median "_s), qPrintable(err));
    // Only the program's own lines: nothing of the toolkit's or the engine's diagnostics.
    for (const QString& line : err.split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith(u"vantrel: "_s), qPrintable(line));
    }
    QCOMPARE(QDir(m_dir->path(u"config"_s)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

// A snapshot whose name is longer than the file system takes is said once on standard error;
// the run goes on, every load with its line.
void TestHeadless::snapshotNameTooLong() {
    const QString list = writeList({m_server.page(QString(300, u'L'))});
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"3"_s, u"--snapshots"_s,
                    u"pictures"_s, u"--results"_s, u"long.csv"_s});
    QVERIFY(finished(program, 60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(err));
    QCOMPARE(err.count(u"vantrel: cannot save the snapshot "_s), 1);
    QVERIFY2(err.contains(m_dir->path(u"pictures/"_s)), qPrintable(err));
    QCOMPARE(resultLines(m_dir->path(u"long.csv"_s)), 3);
    QCOMPARE(QDir(m_dir->path(u"pictures"_s)).entryList(QDir::Files), QStringList());
}

// Two copies, each a process with its own results file; the report counts both.
void TestHeadless::twoCopiesAndTheirReport() {
    const QString list = writeList({m_server.page(u"C"_s)});
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"3"_s, u"--copies"_s, u"2"_s,
                    u"--results"_s, u"runs/c.csv"_s});
    QVERIFY(finished(program, 90000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    const QString first = m_dir->path(u"runs/c-1.csv"_s);
    const QString second = m_dir->path(u"runs/c-2.csv"_s);
    QCOMPARE(resultLines(first), 3);
    QCOMPARE(resultLines(second), 3);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(u"\\ntotal +6 +6 "_s)), qPrintable(out));

    QProcess report;
    start(report, {u"--report"_s, first, second, u"--format"_s, u"csv"_s});
    QVERIFY(finished(report, 10000));
    QCOMPARE(report.exitCode(), 0);
    const QList<QStringList> rows = readCsv(report.readAllStandardOutput());
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.last().mid(0, 3), (QStringList{u"total"_s, u"6"_s, u"6"_s}));
}

// A run where every load fails ends with 3.
void TestHeadless::noLoadSucceeds() {
    const QString list = writeList({u"http://127.0.0.1:%1/"_s.arg(HttpFixture::closedPort())});
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--results"_s,
                    u"refused.csv"_s});
    QVERIFY(finished(program, 60000));
    QCOMPARE(program.exitCode(), 3);
    QCOMPARE(resultLines(m_dir->path(u"refused.csv"_s)), 2);
}

// A threshold that fails ends the run with 4 and a line that names it with its measured
// value; the one that holds says nothing, and every load keeps its line.
void TestHeadless::thresholdFailsTheRun() {
    const QString list = writeList({m_server.page(u"G"_s)});
    QProcess program;
    start(program,
          {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--results"_s, u"gated.csv"_s,
           u"--fail-if"_s, u"failed_rate<1%"_s, u"--fail-if"_s, u"max:ms<1"_s});
    QVERIFY(finished(program, 60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 4);
    QCOMPARE(err.count(u"vantrel: threshold failed: "_s), 1);
    QVERIFY2(
        err.contains(QRegularExpression(u"threshold failed: max:ms<1: [0-9.]+ ms over 2 loads"_s)),
        qPrintable(err));
    QCOMPARE(resultLines(m_dir->path(u"gated.csv"_s)), 2);
}

// "--results -": the lines go to standard output, where a container's log takes them, and
// the summary to standard error.
void TestHeadless::resultsOnStandardOutput() {
    const QString list = writeList({m_server.page(u"F"_s)});
    QProcess program;
    start(program,
          {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--results"_s, u"-"_s});
    QVERIFY(finished(program, 60000));
    QCOMPARE(program.exitCode(), 0);
    const QList<QStringList> rows = readCsv(program.readAllStandardOutput());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.first().first(), u"time"_s);
    QCOMPARE(rows.last().size(), LoadRecord::columns().size());
    QVERIFY(program.readAllStandardError().contains("\ntotal "));
    QVERIFY(!QDir(m_dir->path(u"prog/results"_s)).exists());
}

void TestHeadless::standardOutputFails_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output"); // "closed" or "full"
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("problem");
    const QStringList toFile = {u"--loads"_s, u"1"_s, u"--results"_s, u"r.csv"_s};
    const QStringList toOutput = {u"--loads"_s, u"1"_s, u"--results"_s, u"-"_s};
    const QString summary = u"vantrel: cannot write to standard output: "_s;
    const QString results = u"vantrel: cannot write the results file standard output: "_s;
    QTest::newRow("summary, closed") << toFile << u"closed"_s << 5 << summary;
    QTest::newRow("summary, full") << toFile << u"full"_s << 5 << summary;
    QTest::newRow("copies' summary, full")
        << QStringList{u"--loads"_s, u"1"_s, u"--copies"_s, u"2"_s, u"--results"_s, u"r.csv"_s}
        << u"full"_s << 5 << summary;
    // The results file's first line cannot be written: nothing runs.
    QTest::newRow("results lines, closed") << toOutput << u"closed"_s << 2 << results;
    QTest::newRow("results lines, full") << toOutput << u"full"_s << 2 << results;
}

// A standard output that was closed or is full fails the run, and standard error says so: the
// summary or the results lines are not lost without a word, and a closed descriptor is not
// taken by one of the program's own (the lines would go there).
void TestHeadless::standardOutputFails() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(int, code);
    QFETCH(QString, problem);
    const QString list = writeList({m_server.page(u"H"_s)});
    QProcess program;
    if (output == u"full"_s) {
        program.setStandardOutputFile(u"/dev/full"_s);
    } else {
        program.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    }
    start(program, QStringList{u"--headless"_s, u"--list"_s, list} + arguments);
    QVERIFY(finished(program, 60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == code, qPrintable(err));
    QCOMPARE(err.count(problem), 1);
    if (code == 5) {
        const QString results = arguments.contains(u"--copies"_s) ? u"r-1.csv"_s : u"r.csv"_s;
        QCOMPARE(resultLines(m_dir->path(results)), 1);
    }
}

// A copy that cannot make its results file does not run: the run that lacks its loads says
// so in its summary and does not end with 0.
void TestHeadless::copyThatDoesNotRunFailsTheRun() {
    const QString list = writeList({m_server.page(u"I"_s)});
    QVERIFY(QDir().mkpath(m_dir->path(u"runs"_s)));
    // A link to nowhere: not there for the check of the arguments, there for the copy.
    QVERIFY(QFile::link(u"/nonexistent/r.csv"_s, m_dir->path(u"runs/c-1.csv"_s)));
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--copies"_s, u"2"_s,
                    u"--results"_s, u"runs/c.csv"_s});
    QVERIFY(finished(program, 90000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(err.contains(u"vantrel: copy 1 did not run"_s), qPrintable(err));
    QCOMPARE(resultLines(m_dir->path(u"runs/c-2.csv"_s)), 2);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(out.contains(QRegularExpression(u"\\ntotal +2 +2 "_s)), qPrintable(out));
    QVERIFY2(out.contains(u"\ncopies that did not run: 1 of 2\n"_s), qPrintable(out));
}

// Copies whose results files cannot grow past their first line (a full disk): the lines they
// could not write are counted in the summary and end the run with 5, as in one copy.
void TestHeadless::copiesCountLinesNotWritten() {
    const QString list = writeList({m_server.page(u"J"_s)});
    QProcess program;
    {
        // The copies inherit the limit: their first lines fit, no other.
        const FileSizeLimit limit(
            static_cast<rlim_t>(LoadRecord::columns().join(u',').size() + 2 + 1));
        start(program, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--copies"_s,
                        u"2"_s, u"--results"_s, u"c.csv"_s});
        QVERIFY(program.waitForStarted());
    }
    QVERIFY(finished(program, 90000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 5, qPrintable(err));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    for (const QString& name : {u"c-1.csv"_s, u"c-2.csv"_s}) {
        QCOMPARE(resultLines(m_dir->path(name)), 0);
        QVERIFY2(out.contains(u"\nlines not written to %1: 2\n"_s.arg(m_dir->path(name))),
                 qPrintable(out));
    }
}

void TestHeadless::badArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem");
    const QString list = u"list.txt"_s;
    const auto with = [&list](const QStringList& more) {
        return QStringList{u"--headless"_s, u"--list"_s, list} + more;
    };
    QTest::newRow("no list") << QStringList{u"--headless"_s, u"--loads"_s, u"3"_s}
                             << u"needs --list"_s;
    QTest::newRow("missing list") << QStringList{u"--headless"_s, u"--list"_s, u"none.txt"_s,
                                                 u"--loads"_s, u"3"_s}
                                  << u"does not exist"_s;
    QTest::newRow("list is a folder")
        << QStringList{u"--headless"_s, u"--list"_s, u"prog"_s, u"--loads"_s, u"3"_s}
        << u"not a regular file"_s;
    QTest::newRow("empty list") << QStringList{u"--headless"_s, u"--list"_s, u"empty.txt"_s,
                                               u"--loads"_s, u"3"_s}
                                << u"holds no address"_s;
    QTest::newRow("neither loads nor duration") << with({}) << u"one of --loads"_s;
    QTest::newRow("loads and duration")
        << with({u"--loads"_s, u"3"_s, u"--duration"_s, u"9"_s}) << u"one of --loads"_s;
    QTest::newRow("delay not a number")
        << with({u"--loads"_s, u"3"_s, u"--delay"_s, u"abc"_s}) << u"--delay takes"_s;
    QTest::newRow("delay zero") << with({u"--loads"_s, u"3"_s, u"--delay"_s, u"0"_s})
                                << u"--delay takes"_s;
    QTest::newRow("loads negative") << with({u"--loads"_s, u"-2"_s}) << u"--loads takes"_s;
    QTest::newRow("too many copies")
        << with({u"--loads"_s, u"3"_s, u"--copies"_s, u"65"_s}) << u"--copies takes"_s;
    QTest::newRow("value missing") << with({u"--loads"_s}) << u"--loads needs a value"_s;
    QTest::newRow("threshold of an unknown figure")
        << with({u"--loads"_s, u"3"_s, u"--fail-if"_s, u"p95:speed<1"_s})
        << u"unknown figure speed"_s;
    QTest::newRow("unknown option")
        << with({u"--loads"_s, u"3"_s, u"--fast"_s}) << u"unknown option --fast"_s;
    QTest::newRow("results exist")
        << with({u"--loads"_s, u"3"_s, u"--results"_s, list}) << u"exists already"_s;
    QTest::newRow("numbered results exist")
        << with({u"--loads"_s, u"3"_s, u"--copies"_s, u"2"_s, u"--results"_s, u"r.csv"_s})
        << u"r-2.csv exists already"_s;
    QTest::newRow("standard output for copies")
        << with({u"--loads"_s, u"3"_s, u"--copies"_s, u"2"_s, u"--results"_s, u"-"_s})
        << u"takes one copy"_s;
    QTest::newRow("results folder cannot be made")
        << with({u"--loads"_s, u"3"_s, u"--results"_s, u"list.txt/r.csv"_s})
        << u"cannot write the results file"_s;
    QTest::newRow("copies' results folder cannot be made")
        << with({u"--loads"_s, u"3"_s, u"--copies"_s, u"2"_s, u"--results"_s, u"list.txt/r.csv"_s})
        << u"cannot make the results folder"_s;
    QTest::newRow("snapshots not a folder")
        << with({u"--loads"_s, u"3"_s, u"--snapshots"_s, list}) << u"is not a folder"_s;
    QTest::newRow("snapshot folder cannot be made")
        << with({u"--loads"_s, u"3"_s, u"--snapshots"_s, u"list.txt/pictures"_s, u"--results"_s,
                 u"kept.csv"_s})
        << u"cannot make the snapshot folder"_s;
    QTest::newRow("only blank lines")
        << QStringList{u"--headless"_s, u"--list"_s, u"blank.txt"_s, u"--loads"_s, u"3"_s}
        << u"holds no usable address"_s;
    QTest::newRow("only entries that make no address")
        << QStringList{u"--headless"_s, u"--list"_s, u"junk.txt"_s, u"--loads"_s, u"3"_s}
        << u"holds no usable address (3 entries make none)"_s;
    QTest::newRow("too many users")
        << with({u"--loads"_s, u"3"_s, u"--users"_s, u"65"_s}) << u"--users takes"_s;
    QTest::newRow("start moment in local time")
        << with({u"--duration"_s, u"3"_s, u"--start-at"_s, u"2026-12-13T12:00:00"_s})
        << u"--start-at takes a moment in UTC"_s;
    QTest::newRow("start moment of copies a year ahead")
        << with({u"--duration"_s, u"3"_s, u"--copies"_s, u"2"_s, u"--start-at"_s,
                 QDateTime::currentDateTimeUtc().addYears(1).toString(Qt::ISODate)})
        << u"more than 24 hours ahead"_s;
}

// One line naming the problem, exit code 2, and no load made.
void TestHeadless::badArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    writeList({m_server.page(u"never"_s)});
    QFile(m_dir->path(u"empty.txt"_s)).open(QIODevice::WriteOnly);
    QFile blank(m_dir->path(u"blank.txt"_s));
    QVERIFY(blank.open(QIODevice::WriteOnly));
    blank.write("\r\n  \r\n\r\n");
    blank.close();
    QFile junk(m_dir->path(u"junk.txt"_s));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("+1+1\r\n\x01\x9f\xfe garbage\r\nhttp://\r\n");
    junk.close();
    QFile r2(m_dir->path(u"r-2.csv"_s));
    QVERIFY(r2.open(QIODevice::WriteOnly));
    r2.close();
    const int requests = m_server.requests();

    QProcess program;
    start(program, arguments);
    QVERIFY(finished(program, 30000));
    QCOMPARE(program.exitCode(), 2);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.startsWith(u"vantrel: "_s) && err.contains(problem), qPrintable(err));
    QCOMPARE(m_server.requests(), requests);
    // Nothing of a run that did not start is left behind: the same command can be given again.
    QVERIFY(!QFile::exists(m_dir->path(u"kept.csv"_s)));
}

void TestHeadless::signalEndsTheRun_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("signal");
    QTest::newRow("one copy, SIGTERM") << 1 << SIGTERM;
    QTest::newRow("two copies, SIGINT") << 2 << SIGINT;
    QTest::newRow("one copy, SIGHUP") << 1 << SIGHUP; // its terminal went away
}

// Stopped by a signal in mid-run: every line written is kept whole, the summary is printed,
// and no process of the run is left behind.
void TestHeadless::signalEndsTheRun() {
    QFETCH(int, copies);
    QFETCH(int, signal);
    const QString list =
        writeList({m_server.page(u"D"_s), m_server.page(u"E"_s, u"ffffff"_s, 300)});
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"300"_s, u"--copies"_s,
                    QString::number(copies), u"--results"_s, u"s.csv"_s});
    const QStringList files =
        copies == 1 ? QStringList{m_dir->path(u"s.csv"_s)}
                    : QStringList{m_dir->path(u"s-1.csv"_s), m_dir->path(u"s-2.csv"_s)};
    const auto allHaveLines = [&files] {
        return std::all_of(files.begin(), files.end(),
                           [](const QString& file) { return resultLines(file) >= 2; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allHaveLines(), 60000);

    const std::set<int> tree = descendants(static_cast<int>(program.processId()));
    QVERIFY(!tree.empty()); // the engine's processes, and the copies
    QVERIFY(::kill(static_cast<pid_t>(program.processId()), signal) == 0);
    QVERIFY(finished(program, 30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 6, qPrintable(err));
    // The summary says the run is not whole, how far it came, and what ended it; the copies'
    // own words are left to it.
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY(out.contains(u"\ntotal "_s));
    const QString name = signal == SIGTERM  ? u"SIGTERM"_s
                         : signal == SIGINT ? u"SIGINT"_s
                                            : u"SIGHUP"_s;
    QVERIFY2(out.contains(
                 QRegularExpression(u"\nended early by %1 after [0-9]+ s of 300\n"_s.arg(name))),
             qPrintable(out));
    QVERIFY2(!err.contains(u"ended early"_s), qPrintable(err));

    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        for (const QStringList& row : readCsv(bytes)) {
            QCOMPARE(row.size(), LoadRecord::columns().size());
        }
    }
    // Every process of the run ends with it: the program ends the engine's helpers and waits
    // for them, so that none is left behind, not even as an ended process no one has reaped.
    QElapsedTimer clock;
    clock.start();
    const auto anyLeft = [&tree] {
        return std::any_of(tree.begin(), tree.end(),
                           [](int pid) { return QFileInfo::exists(u"/proc/%1"_s.arg(pid)); });
    };
    while (anyLeft() && clock.elapsed() < 10000) {
        QTest::qWait(20);
    }
    qInfo() << "the run's processes were gone" << clock.elapsed() << "ms after it ended";
    QVERIFY(!anyLeft());
    QVERIFY(clock.elapsed() < 500);
}

void TestHeadless::startsAtTheMoment_data() {
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("ahead"); // seconds
    QTest::newRow("one copy") << 1 << 2;
    QTest::newRow("two copies: the moment passed on") << 2 << 4;
}

// A moment a few seconds ahead: the run makes its engine and pages first, makes no load
// before the moment, and its duration counts from it.
void TestHeadless::startsAtTheMoment() {
    QFETCH(int, copies);
    QFETCH(int, ahead);
    const QString list = writeList({m_server.page(u"K"_s)});
    const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(ahead);
    const QString text = moment.toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_s);
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"3"_s, u"--results"_s,
                    u"m.csv"_s, u"--copies"_s, QString::number(copies), u"--start-at"_s, text});
    QVERIFY(finished(program, 60000));
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(err));
    QVERIFY2(!err.contains(u"--start-at"_s), qPrintable(err)); // it was in time
    QVERIFY2(ended >= moment.addSecs(3), qPrintable(ended.toString(Qt::ISODateWithMs)));
    const QStringList files =
        copies == 1 ? QStringList{u"m.csv"_s} : QStringList{u"m-1.csv"_s, u"m-2.csv"_s};
    for (const QString& file : files) {
        const QList<QStringList> rows = resultRows(m_dir->path(file));
        QVERIFY(rows.size() >= 2); // a load a second, the first a delay after the moment
        for (const QStringList& row : rows) {
            const QDateTime started = QDateTime::fromString(row[0], Qt::ISODateWithMs);
            QVERIFY2(started >= moment && started < moment.addSecs(3),
                     qPrintable(row[0] + u" against "_s + text));
        }
    }
}

void TestHeadless::comesLate_data() {
    QTest::addColumn<int>("lateSeconds");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("late: the rest of the duration")
        << 4 << 0 << u"vantrel: started [0-9]+\\.[0-9] s after --start-at [-0-9T:.]+Z"_s;
    QTest::newRow("too late: the duration has passed")
        << 30 << 7
        << u"vantrel: ready [0-9]+\\.[0-9] s after --start-at [-0-9T:.]+Z, when its 8 s had passed: no load made"_s;
}

// A run ready after its moment starts at once and says how late it is, its duration counted
// from the moment; one ready after the whole duration makes no load and ends with 7.
void TestHeadless::comesLate() {
    QFETCH(int, lateSeconds);
    QFETCH(int, code);
    QFETCH(QString, said);
    const QString list = writeList({m_server.page(u"L"_s)});
    const QDateTime moment = QDateTime::currentDateTimeUtc().addSecs(-lateSeconds);
    const int requests = m_server.requests();
    QProcess program;
    start(program, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"8"_s, u"--results"_s,
                    u"late.csv"_s, u"--start-at"_s, moment.toString(Qt::ISODate)});
    QVERIFY(finished(program, 60000));
    const QDateTime ended = QDateTime::currentDateTimeUtc();
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == code, qPrintable(err));
    const QStringList lines = err.split(u'\n').filter(u"--start-at"_s);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(QRegularExpression(u"^"_s + said + u"$"_s).match(lines.first()).hasMatch(),
             qPrintable(lines.first()));
    const qsizetype rows = resultRows(m_dir->path(u"late.csv"_s)).size();
    if (code == 0) {
        QVERIFY(rows >= 1);
        // The moment and the duration set the end (and the last lines a second at most after
        // it), not the time the run was ready, 4 s and more after the moment.
        QVERIFY2(ended < moment.addSecs(8).addMSecs(2500),
                 qPrintable(ended.toString(Qt::ISODateWithMs)));
    } else {
        QCOMPARE(rows, 0);
        QCOMPARE(m_server.requests(), requests);
    }
}

void TestHeadless::sandboxLosesALayer_data() {
    QTest::addColumn<bool>("forbidden");
    QTest::addColumn<bool>("sandboxOff"); // QTWEBENGINE_DISABLE_SANDBOX=1
    QTest::addColumn<bool>("said");
    QTest::newRow("namespaces forbidden: said once") << true << false << true;
    QTest::newRow("namespaces allowed: the sandbox whole") << false << false << false;
    QTest::newRow("sandbox off on purpose") << true << true << false;
}

// Where the engine's renderers could not get namespaces of their own, a run says so once on
// standard error, whatever its users, and runs on; where they could, or where the sandbox was
// turned off on purpose, it says nothing.
void TestHeadless::sandboxLosesALayer() {
    QFETCH(bool, forbidden);
    QFETCH(bool, sandboxOff);
    QFETCH(bool, said);
    const QString list = writeList({m_server.page(u"N"_s)});
    QProcess program;
    QProcessEnvironment environment = m_dir->environment();
    environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
    if (sandboxOff) {
        environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    }
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(m_dir->path(QString()));
    inUserNamespace(program, forbidden);
    program.start(m_dir->path(u"prog/vantrel"_s),
                  {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"4"_s, u"--users"_s, u"2"_s,
                   u"--results"_s, u"ns.csv"_s});
    QVERIFY(finished(program, 60000));
    if (program.exitCode() == noUserNamespace) {
        QSKIP("no user namespace can be made here");
    }
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(err));
    QCOMPARE(resultLines(m_dir->path(u"ns.csv"_s)), 4);
    const QStringList lines = err.split(u'\n').filter(u"sandbox"_s);
    QCOMPARE(lines.size(), said ? 1 : 0);
    if (said) {
        QVERIFY2(lines.first().startsWith(u"vantrel: the engine's sandbox has lost a layer: "
                                          u"its renderers share this program's user, PID and "
                                          u"network namespaces"_s),
                 qPrintable(lines.first()));
    }
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "e2e_headless.moc"
