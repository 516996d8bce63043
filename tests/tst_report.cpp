// The command line's report over hand-written results files: counts and percentiles per
// address and in total, in text, CSV and JSON; malformed lines named and skipped; exit codes.
#include "commandline.h"
#include "csv.h"
#include "headlessoptions.h"
#include "loadstatistics.h"
#include "progressline.h"
#include "report.h"
#include "resultsreader.h"
#include "threshold.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QByteArray header = "time,address,outcome,status,seconds,ms,ttfb_ms,dom_ms,load_ms,bytes,"
                          "host_busy\r\n";
// Copy 1: a at 100, 200, 300 ms and one 404; b failed. Copy 2: a at 400 ms, b cut off.
const QByteArray copy1 = header +
                         "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,100,5.0,,,10,20.0\r\n"
                         "2026-12-12T10:00:01.000Z,http://h/a,ok,,0,200,,,,,95.5\r\n"
                         "2026-12-12T10:00:02.000Z,http://h/a,http-error,404,0,300,,,,,\r\n"
                         "this line is no record\r\n"
                         "2026-12-12T10:00:03.000Z,http://h/b,failed,,0,50,,,,,\r\n";
const QByteArray copy2 = header + "2026-12-12T10:00:04.000Z,http://h/a,ok,,0,400,,,,,91\r\n"
                                  "2026-12-12T10:00:05.000Z,\"http://h/b\",cut-off,,,9000,,,,,\r\n"
                                  "2026-12-12T10:00:06.000Z,http://h/a,ok,,0,notanumber,,,,,\r\n";

// Two journeys, a line a second, the users active alternating between 1 and 2.
// checkout.json, four steps: runs that completed in 1000, 1400 (an HTTP error at #3 on the way)
// and 2000 ms, one that failed at #2, one at #4 and one cut off at #2: six runs, four steps not
// reached. search&find.json, two steps, the second labelled with markup: one run completed in
// 800 ms, two failed at #2 for one reason. And one load of an address among them.
QByteArray journeyFile() {
    QByteArray bytes = csv::line(LoadRecord::columns());
    qint64 at = QDateTime(QDate(2026, 12, 12), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
    const auto add = [&](LoadRecord r) {
        r.startMs = at;
        at += 1000;
        r.user = 1;
        r.activeUsers = 1 + static_cast<int>(at / 1000 % 2);
        bytes += csv::line(r.fields());
    };
    struct Step {
        LoadOutcome outcome;
        qint64 ms;
        const char* error = "";
    };
    const QStringList types = {u"navigate"_s, u"click"_s, u"change"_s, u"waitForElement"_s};
    const QStringList labels = {u"navigate http://h/"_s, u"click aria/Sign in"_s,
                                u"change #email"_s, u"waitForElement #added"_s};
    const auto checkout = [&](const QList<Step>& steps) {
        qint64 whole = 0;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            LoadRecord r;
            r.address = u"http://h/shop"_s;
            r.outcome = steps[i].outcome;
            r.ms = steps[i].ms;
            r.error = QString::fromUtf8(steps[i].error);
            r.journey = u"checkout.json"_s;
            r.step = static_cast<int>(i + 1);
            r.stepType = types[i];
            r.stepLabel = labels[i];
            r.journeySteps = 4;
            whole += r.ms;
            if (i == steps.size() - 1) {
                r.journeyMs = whole;
            }
            add(r);
        }
    };
    using enum LoadOutcome;
    checkout({{ok, 100}, {ok, 200}, {ok, 300}, {ok, 400}});
    checkout({{ok, 110}, {ok, 210}, {httpError, 310, "Not Found"}, {ok, 770}});
    checkout({{ok, 120}, {failed, 5080, "no element matches aria/Sign in within 5000 ms"}});
    LoadRecord load;
    load.address = u"http://h/a"_s;
    load.outcome = ok;
    load.ms = 50;
    add(load);
    checkout({{ok, 130},
              {ok, 230},
              {ok, 330},
              {failed, 5310, "no element matches #added within 5000 ms"}});
    checkout({{ok, 140}, {cutOff, 160, "run ended"}});
    checkout({{ok, 150}, {ok, 250}, {ok, 350}, {ok, 1250}});
    for (const bool passes : {true, false, false}) {
        LoadRecord first;
        first.address = u"http://h/s"_s;
        first.outcome = ok;
        first.ms = 500;
        first.journey = u"search&find.json"_s;
        first.step = 1;
        first.stepType = u"navigate"_s;
        first.stepLabel = u"navigate http://h/s"_s;
        first.journeySteps = 2;
        add(first);
        LoadRecord second = first;
        second.outcome = passes ? ok : failed;
        second.ms = passes ? 300 : 5000;
        second.error = passes ? QString() : u"expression stayed false for 5000 ms"_s;
        second.step = 2;
        second.stepType = u"click"_s;
        second.stepLabel = u"click <script>alert(1)</script>"_s;
        second.journeyMs = 500 + second.ms;
        add(second);
    }
    return bytes;
}
} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void arguments_data();
    void arguments();
    void streams_data();
    void streams();
    void progressOnATerminal();
    void progressInALog();
    void badLines_data();
    void badLines();
    void strayQuoteCostsOneLine();
    void filesOfEarlierVersions();
    void csvQuotesEveryLineEnd();
    void csvCellsAreNoFormulas_data();
    void csvCellsAreNoFormulas();
    void junitHoldsAnyAddress();
    void percentSignsStayAsGiven();
    void timesRead_data();
    void timesRead();
    void thresholdsParse_data();
    void thresholdsParse();
    void statisticsOfAFigure_data();
    void statisticsOfAFigure();
    void thresholdsGate_data();
    void thresholdsGate();
    void thresholdAddresses_data();
    void thresholdAddresses();
    void jsonTimeSeriesAndJunit();
    void htmlChartsReadable_data();
    void htmlChartsReadable();
    void journeysSummed();
    void thresholdScopes_data();
    void thresholdScopes();
    void journeyThresholds_data();
    void journeyThresholds();
    void journeysInJunitAndHtml();
    void withoutJourneysAsBefore();

private:
    int run(const QStringList& arguments, QString& out, QString& err) const;
    QTemporaryDir m_dir;
    QString m_copy1;
    QString m_copy2;
    QString m_journeys;
};

void TestReport::initTestCase() {
    m_copy1 = m_dir.filePath(u"copy1.csv"_s);
    m_copy2 = m_dir.filePath(u"copy2.csv"_s);
    m_journeys = m_dir.filePath(u"journeys.csv"_s);
    for (const auto& [path, bytes] : {std::pair{m_copy1, copy1}, std::pair{m_copy2, copy2},
                                      std::pair{m_journeys, journeyFile()}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QVERIFY(QFile::link(m_copy1, m_dir.filePath(u"link.csv"_s)));
}

int TestReport::run(const QStringList& arguments, QString& out, QString& err) const {
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = runCommandLine(arguments, outStream, errStream).value_or(-1);
    outStream.flush();
    errStream.flush();
    return code;
}

void TestReport::formats_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << u"text"_s;
    QTest::newRow("csv") << u"csv"_s;
    QTest::newRow("json") << u"json"_s;
}

// The same counts in every format: a has 4 loads (3 ok, 1 http error) with ms 100, 200,
// 300, 400: median 200, p75 300, p95, p99 and max 400; b one failed (50 ms) and one cut off;
// in total 6 loads, 2 of them while the host was busy above 90 %. The six loads started over
// 5 s, one a second: the run is 6 s long (one step each), so a made 0.667 loads a second and
// all together 1.
void TestReport::formats() {
    QFETCH(QString, format);
    QString out;
    QString err;
    QCOMPARE(run({u"--report"_s, m_copy1, m_copy2, u"--format"_s, format}, out, err), 0);
    // Two malformed lines, each named by file and line.
    QVERIFY2(err.contains(m_copy1 + u":5:"_s), qPrintable(err));
    QVERIFY2(err.contains(m_copy2 + u":4:"_s), qPrintable(err));

    QList<QStringList> rows;
    if (format == u"json"_s) {
        const QJsonArray array =
            QJsonDocument::fromJson(out.toUtf8()).object().value(u"addresses"_s).toArray();
        QCOMPARE(array.size(), 3);
        for (const QJsonValue& value : array) {
            const QJsonObject o = value.toObject();
            QStringList row;
            for (const char* key :
                 {"address", "loads", "ok", "http_errors", "failed", "cut_off", "median_ms",
                  "p75_ms", "p95_ms", "p99_ms", "max_ms", "loads_per_s", "busy_loads"}) {
                const QJsonValue v = o.value(QLatin1String(key));
                row.append(v.isString() ? v.toString()
                           : v.isNull() ? QString()
                                        : QString::number(v.toDouble()));
            }
            rows.append(row);
        }
    } else {
        const QStringList lines = out.split(QRegularExpression(u"\r?\n"_s), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        for (const QString& line : lines.mid(1)) {
            rows.append(format == u"csv"_s ? line.split(u',')
                                           : line.split(u' ', Qt::SkipEmptyParts));
        }
    }
    QCOMPARE(rows[0].mid(0, 13),
             QStringList({u"http://h/a"_s, u"4"_s, u"3"_s, u"1"_s, u"0"_s, u"0"_s, u"200"_s,
                          u"300"_s, u"400"_s, u"400"_s, u"400"_s, u"0.667"_s, u"2"_s}));
    // b: only the failed load has a load time (the cut-off's 9000 ms is none).
    QCOMPARE(rows[1].mid(0, 11),
             QStringList({u"http://h/b"_s, u"2"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"50"_s, u"50"_s,
                          u"50"_s, u"50"_s, u"50"_s}));
    QCOMPARE(rows[2].mid(0, 8),
             QStringList({u"total"_s, u"6"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"200"_s, u"300"_s}));
    QCOMPARE(rows[2].mid(11, 2), QStringList({u"1"_s, u"2"_s}));
}

void TestReport::arguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("help") << QStringList{u"--help"_s} << 0;
    QTest::newRow("version") << QStringList{u"--version"_s} << 0;
    QTest::newRow("unknown") << QStringList{u"--frobnicate"_s} << 2;
    QTest::newRow("report without files") << QStringList{u"--report"_s} << 2;
    QTest::newRow("unknown format")
        << QStringList{u"--report"_s, u"x.csv"_s, u"--format"_s, u"xml"_s} << 2;
    QTest::newRow("unreadable file") << QStringList{u"--report"_s, u"/nonexistent/x.csv"_s} << 2;
    // The report never takes the place of a results file it reads.
    QTest::newRow("output is a file read")
        << QStringList{u"--report"_s, m_copy1, m_copy2, u"--output"_s, m_copy2} << 2;
    QTest::newRow("output is a file read, through a link")
        << QStringList{u"--report"_s, m_dir.filePath(u"link.csv"_s), u"--output"_s, m_copy1} << 2;
    QTest::newRow("output is a file read, by another path")
        << QStringList{u"--report"_s, m_copy1, u"--output"_s, m_dir.path() + u"/./copy1.csv"_s}
        << 2;
}

// Bad arguments end with code 2 and one line naming the problem.
void TestReport::arguments() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QString out;
    QString err;
    QCOMPARE(run(arguments, out, err), code);
    if (code == 2) {
        QVERIFY2(err.startsWith(u"vantrel: "_s), qPrintable(err));
    } else {
        QVERIFY(!out.isEmpty());
    }
    QTextStream none(&out);
    QVERIFY(!runCommandLine({}, none, none)); // no arguments: the window opens
    for (const auto& [path, bytes] : {std::pair{m_copy1, copy1}, std::pair{m_copy2, copy2}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

namespace {
// Opens a FIFO's writing end once its reader has opened the other, within a few seconds.
int openFifoToWrite(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    int fd = -1;
    while (fd < 0 && clock.elapsed() < 10000) {
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            QTest::qWait(20); // ENXIO: no reader yet
        }
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
    }
    return fd;
}
} // namespace

void TestReport::streams_data() {
    QTest::addColumn<QString>("input");  // "file", "pipe" (standard input) or "fifo"
    QTest::addColumn<QString>("output"); // "standard", "fifo", "closed" or "full"
    QTest::addColumn<int>("code");
    QTest::newRow("from a pipe") << u"pipe"_s << u"standard"_s << 0;
    QTest::newRow("from a FIFO") << u"fifo"_s << u"standard"_s << 0;
    QTest::newRow("to a FIFO") << u"file"_s << u"fifo"_s << 0;
    QTest::newRow("to a closed standard output") << u"file"_s << u"closed"_s << 5;
    QTest::newRow("to a full standard output") << u"file"_s << u"full"_s << 5;
}

// The built program reads a results file that comes down a pipe or a FIFO to its end, however
// slowly it comes; writes its report into a FIFO as a stream, leaving the FIFO in its place;
// and fails, saying so, when its standard output cannot be written.
void TestReport::streams() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString inFifo = dir.filePath(u"in"_s);
    const QString outFifo = dir.filePath(u"out"_s);
    QVERIFY(::mkfifo(QFile::encodeName(inFifo).constData(), 0600) == 0);
    QVERIFY(::mkfifo(QFile::encodeName(outFifo).constData(), 0600) == 0);

    QProcess program;
    QStringList arguments = {u"--report"_s, input == u"pipe"_s   ? u"/dev/stdin"_s
                                            : input == u"fifo"_s ? inFifo
                                                                 : m_copy1};
    if (output == u"fifo"_s) {
        arguments << u"--output"_s << outFifo;
    } else if (output == u"full"_s) {
        program.setStandardOutputFile(u"/dev/full"_s);
    } else if (output == u"closed"_s) {
        program.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    }
    program.start(QCoreApplication::applicationDirPath() + u"/../vantrel"_s, arguments);
    QVERIFY(program.waitForStarted());
    // The results come in two parts, some time apart.
    const auto send = [&](const std::function<void(const QByteArray&)>& write) {
        write(copy1.left(100));
        QTest::qWait(300);
        write(copy1.mid(100));
    };
    if (input == u"pipe"_s) {
        send([&program](const QByteArray& part) {
            program.write(part);
            program.waitForBytesWritten(5000);
        });
        program.closeWriteChannel();
    } else if (input == u"fifo"_s) {
        const int fd = openFifoToWrite(inFifo);
        QVERIFY(fd >= 0);
        send([fd](const QByteArray& part) {
            QCOMPARE(::write(fd, part.constData(), static_cast<size_t>(part.size())),
                     static_cast<ssize_t>(part.size()));
        });
        ::close(fd);
    }
    int reader = -1;
    if (output == u"fifo"_s) {
        // A reader on the other end; the program's writes wait in the FIFO.
        reader = ::open(QFile::encodeName(outFifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
    }
    QVERIFY(program.waitForFinished(20000));
    QByteArray report = program.readAllStandardOutput();
    if (reader >= 0) {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = ::read(reader, buffer, sizeof buffer)) > 0) {
            report.append(buffer, got);
        }
        ::close(reader);
        struct stat status = {};
        QVERIFY(::stat(QFile::encodeName(outFifo).constData(), &status) == 0);
        QVERIFY(S_ISFIFO(status.st_mode));
    }
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == code, qPrintable(err));
    if (code == 0) {
        // copy1: four records (a: 2 ok and a 404, b: one failed) and one line that is none.
        QVERIFY2(report.contains("\ntotal           4   2"), report.constData());
    } else {
        QVERIFY2(err.endsWith(u"\n"_s) &&
                     err.contains(u"vantrel: cannot write to standard output: "_s),
                 qPrintable(err));
    }
}

namespace {
AddressStatistics loads(int ok, int failed, std::initializer_list<double> ms) {
    AddressStatistics total;
    auto time = ms.begin();
    for (int i = 0; i < ok + failed; ++i) {
        LoadRecord record;
        record.outcome = i < ok ? LoadOutcome::ok : LoadOutcome::failed;
        record.ms = time != ms.end() ? static_cast<qint64>(*time++) : 0;
        total.add(record);
    }
    return total;
}
} // namespace

// On a terminal the line is redrawn in place; a message gets a line of its own, and the
// progress line comes back below it.
void TestReport::progressOnATerminal() {
    QString text;
    QTextStream err(&text);
    ProgressLine progress(err, true);
    progress.show(loads(2, 1, {10, 30, 20}));
    QCOMPARE(text, u"\r\x1b[Kvantrel: 3 loads, 1 failures, median 20 ms, 0 s"_s);
    text.clear();
    progress.say(u"vantrel: a message"_s);
    QCOMPARE(text,
             u"\r\x1b[Kvantrel: a message\nvantrel: 3 loads, 1 failures, median 20 ms, 0 s"_s);
    text.clear();
    progress.end();
    QCOMPARE(text, u"\n"_s);
}

// Elsewhere the first figures are written at once, then one line every few seconds at most.
void TestReport::progressInALog() {
    QString text;
    QTextStream err(&text);
    ProgressLine progress(err, false);
    progress.show(loads(0, 0, {}));
    progress.show(loads(1, 0, {5}));
    progress.show(loads(2, 0, {5, 7}));
    QCOMPARE(text, u"vantrel: 0 loads, 0 failures, median -, 0 s\n"_s);
    progress.show(loads(2, 0, {5, 7}), true);
    QCOMPARE(text.count(u'\n'), 2);
    QVERIFY(text.endsWith(u"vantrel: 2 loads, 0 failures, median 5 ms, 0 s\n"_s));
    progress.end();
    QCOMPARE(text.count(u'\n'), 2);
}

namespace {
// The report over results files given as text.
struct Reading {
    Report report;
    qint64 badLines = 0;
    QStringList problems;
};
void readFiles(Reading& reading, const QList<QByteArray>& files) {
    for (const QByteArray& bytes : files) {
        ResultsReader reader([&reading](LoadRecord&& record) { reading.report.add(record); });
        reader.read(bytes, u"f.csv"_s);
        reading.badLines += reader.badLines();
        reading.problems += reader.problems();
    }
}
const QByteArray current = "time,address,outcome,status,seconds,ms,ttfb_ms,dom_ms,load_ms,"
                           "bytes,host_busy,error,user\r\n";
const QByteArray good = "2026-12-12T10:00:00.000Z,http://h/a,ok,200,0,100,5.0,,,10,20.0,,1\r\n";
} // namespace

void TestReport::badLines_data() {
    QTest::addColumn<QByteArray>("line");
    const auto row = [](const char* name, const char* line) {
        QTest::newRow(name) << QByteArray(line) + "\r\n";
    };
    row("ms huge", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,1e300,,,,,,,1");
    row("ms inf", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,inf,,,,,,,1");
    row("ms nan", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,nan,,,,,,,1");
    row("ms negative", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,-5,,,,,,,1");
    row("ms a fraction", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,5.5,,,,,,,1");
    row("ms missing", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,,,,,,,,1");
    row("ttfb nan", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,5,nan,,,,,,1");
    row("busy above 100", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,5,,,,,101,,1");
    row("status not HTTP", "2026-12-12T10:00:00.000Z,http://h/a,ok,99999,0,5,,,,,,,1");
    row("seconds beyond 16 bits", "2026-12-12T10:00:00.000Z,http://h/a,ok,,70000,5,,,,,,,1");
    row("user 0", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,5,,,,,,,0");
    row("unknown outcome", "2026-12-12T10:00:00.000Z,http://h/a,fine,,0,5,,,,,,,1");
    row("no time", ",http://h/a,ok,,0,5,,,,,,,1");
    row("a date that is none", "2026-02-30T10:00:00.000Z,http://h/a,ok,,0,5,,,,,,,1");
    row("too few fields", "2026-12-12T10:00:00.000Z,http://h/a,ok");
    row("too many fields", "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,5,,,,,,,1,x");
    QTest::newRow("longer than any results line")
        << "2026-12-12T10:00:00.000Z,http://h/" + QByteArray(csv::Reader::maxLineBytes, 'x') +
               ",ok,,0,5,,,,,,,1\r\n";
}

// A field that is not a finite number in its range makes the line no record: it is named and
// skipped, and the lines around it count.
void TestReport::badLines() {
    QFETCH(QByteArray, line);
    Reading reading;
    readFiles(reading, {current + good + line + good});
    QCOMPARE(reading.badLines, 1);
    QCOMPARE(reading.problems.size(), 1);
    QVERIFY2(reading.problems[0].startsWith(u"f.csv:3: "_s), qPrintable(reading.problems[0]));
    QCOMPARE(reading.report.statistics().total().loads, 2);
    QCOMPARE(reading.report.statistics().total().max().value_or(-1), 100.0);
}

// One unclosed quote costs its own line, not the thousand good lines after it.
void TestReport::strayQuoteCostsOneLine() {
    QByteArray file = current + "2026-12-12T10:00:00.000Z,\"http://h/a,ok,,0,5,,,,,,,1\r\n";
    for (int i = 0; i < 1000; ++i) {
        file += good;
    }
    Reading reading;
    readFiles(reading, {file});
    QCOMPARE(reading.badLines, 1);
    QCOMPARE(reading.report.statistics().total().loads, 1000);
}

// Files of earlier versions (no error or user column) and files joined together with their
// headers read as they are; columns are found by their names.
void TestReport::filesOfEarlierVersions() {
    const QByteArray earlier = "time,address,outcome,status,seconds,ms,ttfb_ms,dom_ms,load_ms,"
                               "bytes,host_busy\r\n"
                               "2026-12-12T10:00:00.000Z,http://h/a,ok,,0,100,,,,,\r\n";
    const QByteArray reordered = "address,ms,outcome,time,later_column\r\n"
                                 "http://h/a,300,ok,2026-12-12T10:00:02.000Z,x\r\n";
    const QByteArray withBom = "\xEF\xBB\xBF" + current + good;
    Reading reading;
    readFiles(reading, {earlier + current + good, reordered, withBom});
    QCOMPARE(reading.badLines, 0);
    QCOMPARE(reading.report.statistics().total().loads, 4);
    QCOMPARE(reading.report.statistics().total().max().value_or(-1), 300.0);
}

// The report's CSV quotes a field holding a CR, a lone one too, so that no row splits.
void TestReport::csvQuotesEveryLineEnd() {
    LoadRecord record;
    record.startMs = 1'000'000;
    record.address = u"http://h/a\rb"_s;
    record.outcome = LoadOutcome::ok;
    record.ms = 5;
    Report report;
    report.add(record);
    const QString out = report.render(u"csv"_s);
    QVERIFY2(out.contains(u"\"http://h/a\rb\""_s), qPrintable(out));
    QCOMPARE(out.count(u"\r\n"_s), 3);
}

void TestReport::csvCellsAreNoFormulas_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("cell");
    QTest::newRow("an address") << u"http://h/a=1"_s << u"http://h/a=1"_s;
    QTest::newRow("=") << u"=HYPERLINK(\"http://x\",\"y\")"_s
                       << u"'=HYPERLINK(\"http://x\",\"y\")"_s;
    QTest::newRow("+") << u"+1+1"_s << u"'+1+1"_s;
    QTest::newRow("-") << u"-2+3"_s << u"'-2+3"_s;
    QTest::newRow("@") << u"@SUM(1)"_s << u"'@SUM(1)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    QTest::newRow("CR") << u"\r=1"_s << u"'\r=1"_s;
}

// Addresses of hand-edited results files are read as they are; the report's CSV gives a cell a
// spreadsheet would take for a formula a ' first.
void TestReport::csvCellsAreNoFormulas() {
    QFETCH(QString, address);
    QFETCH(QString, cell);
    const QByteArray line = "2026-12-12T10:00:00.000Z," + csv::field(address).toUtf8() +
                            ",ok,200,0,100,5.0,,,10,20.0,,1\r\n";
    Reading reading;
    readFiles(reading, {current + line});
    QCOMPARE(reading.badLines, 0);
    QCOMPARE(reading.report.statistics().rows().at(0).address, address);
    const QByteArray out = reading.report.render(u"csv"_s).toUtf8();
    QBuffer buffer;
    buffer.setData(out);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    csv::Reader reader(buffer);
    csv::Reader::Record row;
    QStringList first;
    while (reader.next(row)) {
        first.append(row.fields.first());
    }
    QCOMPARE(first, QStringList({u"address"_s, cell, u"total"_s}));
}

// JUnit stays well-formed XML 1.0 whatever an address holds: each character XML forbids is
// written as \uXXXX, a tab or a line end as a character reference, so that it reads back.
void TestReport::junitHoldsAnyAddress() {
    LoadRecord record;
    record.startMs = 1'000'000;
    record.address = u"http://h/"_s + QChar(0) + QChar(1) + QChar(0x1b) + QChar(0xD800) +
                     u"<&\"\t\r\n"_s + QChar(0xFFFF) + u"\U0001F600"_s;
    record.outcome = LoadOutcome::failed;
    record.ms = 5;
    Report report;
    report.add(record);
    const QString xml = report.render(u"junit"_s);
    QXmlStreamReader reader(xml.toUtf8());
    QStringList names;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"testcase"_s) {
            names.append(reader.attributes().value(u"name"_s).toString());
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString() + u'\n' + xml));
    QCOMPARE(names, QStringList({u"http://h/\\u0000\\u0001\\u001B\\uD800<&\"\t\r\n\\uFFFF"_s +
                                 u"\U0001F600"_s}));
}

// A % in an address or a file name is text, not a place for a later substitution.
void TestReport::percentSignsStayAsGiven() {
    LoadRecord record;
    record.startMs = 1'000'000;
    record.address = u"https%3A%2F%2Fx%1"_s;
    record.outcome = LoadOutcome::ok;
    record.ms = 5;
    Report report;
    report.add(record);
    const QString html = report.render(u"html"_s);
    QVERIFY2(html.contains(u"title=\"https%3A%2F%2Fx%1\">https%3A%2F%2Fx%1</td><td>1</td>"_s),
             qPrintable(html.section(u"<h2>Per address"_s, 1).left(600)));

    ResultsReader reader([](LoadRecord&&) {});
    reader.read(current + "no record\r\n", u"/d/run%1%2.csv"_s);
    QCOMPARE(reader.problems().size(), 1);
    QVERIFY2(reader.problems()[0].startsWith(u"/d/run%1%2.csv:2: "_s),
             qPrintable(reader.problems()[0]));

    HeadlessOptions options;
    options.results = u"/d/run%1.csv"_s;
    QCOMPARE(options.copyResults(2), u"/d/run%1-2.csv"_s);
    options.results = u"/d/run%1"_s;
    QCOMPARE(options.copyResults(3), u"/d/run%1-3"_s);
}

void TestReport::timesRead_data() {
    QTest::addColumn<QByteArray>("zone"); // the machine's, TZ
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("utc"); // empty: no time
    const auto row = [](const char* name, const char* zone, const QString& text,
                        const QString& utc) {
        QTest::newRow(name) << QByteArray(zone) << text << utc;
    };
    row("the program's own", "Europe/Berlin", u"2026-01-01T10:00:00.000Z"_s,
        u"2026-01-01T10:00:00.000Z"_s);
    row("no offset, in Berlin", "Europe/Berlin", u"2026-01-01T10:00:00.000"_s,
        u"2026-01-01T10:00:00.000Z"_s);
    row("no offset, in Berlin's summer", "Europe/Berlin", u"2026-07-01T10:00:00"_s,
        u"2026-07-01T10:00:00.000Z"_s);
    row("no offset, in the hour Berlin skips", "Europe/Berlin", u"2026-03-29T02:30:00.000"_s,
        u"2026-03-29T02:30:00.000Z"_s);
    row("no offset, in New York", "America/New_York", u"2026-01-01T10:00:00.000"_s,
        u"2026-01-01T10:00:00.000Z"_s);
    row("an offset", "Europe/Berlin", u"2026-01-01T10:00:00.000+01:00"_s,
        u"2026-01-01T09:00:00.000Z"_s);
    row("an offset behind UTC", "Europe/Berlin", u"2026-01-01T10:00:00-05:00"_s,
        u"2026-01-01T15:00:00.000Z"_s);
    row("a date alone", "Europe/Berlin", u"2026-01-01"_s, u"2026-01-01T00:00:00.000Z"_s);
    row("no time", "Europe/Berlin", u"10:00"_s, QString());
    row("a date and no time", "Europe/Berlin", u"2026-01-01Tjunk"_s, QString());
}

// A time is read at its offset; one written without (a hand-edited file) is UTC, as the program
// writes it, whatever the zone of the machine that reads it.
void TestReport::timesRead() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QString, utc);
    const QByteArray before = qgetenv("TZ");
    const auto restore = qScopeGuard([&before] {
        qputenv("TZ", before);
        tzset();
    });
    qputenv("TZ", zone);
    tzset();
    QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
    const auto read = fromIsoTime(text);
    QCOMPARE(read ? isoTime(*read) : QString(), utc);
}

void TestReport::thresholdsParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: it parses
    QTest::addColumn<double>("value");    // as kept: ms, a score, a fraction
    QTest::addColumn<QString>("address");
    QTest::newRow("p95 of lcp") << u"p95:lcp_ms<2500"_s << QString() << 2500.0 << QString();
    QTest::newRow("seconds") << u"p75:ms <= 1.2s"_s << QString() << 1200.0 << QString();
    QTest::newRow("ms unit") << u"max:ttfb_ms<800ms"_s << QString() << 800.0 << QString();
    QTest::newRow("a score") << u"p75:cls<0.1"_s << QString() << 0.1 << QString();
    QTest::newRow("a percentage") << u"failed_rate<1%"_s << QString() << 0.01 << QString();
    QTest::newRow("a fraction") << u"cut_off_rate<=0.05"_s << QString() << 0.05 << QString();
    QTest::newRow("for one address")
        << u"p95:ms<900@http://h/a?x=1"_s << QString() << 900.0 << u"http://h/a?x=1"_s;
    QTest::newRow("greater") << u"mean:fcp_ms>=10"_s << QString() << 10.0 << QString();
    QTest::newRow("unknown figure")
        << u"p95:speed<3"_s << u"unknown figure speed"_s << 0.0 << QString();
    QTest::newRow("no statistic") << u"lcp_ms<2500"_s << u"needs a statistic"_s << 0.0 << QString();
    QTest::newRow("unknown statistic")
        << u"p90:ms<1"_s << u"needs a statistic"_s << 0.0 << QString();
    QTest::newRow("a rate with a statistic")
        << u"p95:failed_rate<1%"_s << u"a rate takes no statistic"_s << 0.0 << QString();
    QTest::newRow("a rate in seconds")
        << u"failed_rate<1s"_s << u"not a time"_s << 0.0 << QString();
    QTest::newRow("a score in ms") << u"p75:cls<2ms"_s << u"takes no unit"_s << 0.0 << QString();
    QTest::newRow("no operator") << u"p95:ms 2500"_s << u"is not a threshold"_s << 0.0 << QString();
    QTest::newRow("no value") << u"p95:ms<"_s << u"is not a threshold"_s << 0.0 << QString();
    QTest::newRow("equality") << u"p95:ms=2500"_s << u"is not a threshold"_s << 0.0 << QString();
    QTest::newRow("a rate above 1 without %")
        << u"failed_rate<5"_s << u"write 5%"_s << 0.0 << QString();
    QTest::newRow("an error rate above 1 without %")
        << u"http_error_rate<12.5"_s << u"write 12.5%"_s << 0.0 << QString();
    QTest::newRow("a rate of 1") << u"busy_rate<=1"_s << QString() << 1.0 << QString();
    QTest::newRow("names in capitals") << u"P95:LCP_MS<2500"_s << QString() << 2500.0 << QString();
    QTest::newRow("a rate in capitals") << u"Failed_Rate<1%"_s << QString() << 0.01 << QString();
    QTest::newRow("an address as typed") << u"p95:ms<900@http://EXAMPLE.com/a b"_s << QString()
                                         << 900.0 << u"http://EXAMPLE.com/a b"_s;
}

void TestReport::thresholdsParse() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(double, value);
    QFETCH(QString, address);
    const auto parsed = Threshold::parse(text);
    if (problem.isEmpty()) {
        QVERIFY2(std::holds_alternative<Threshold>(parsed),
                 qPrintable(std::get_if<QString>(&parsed) ? *std::get_if<QString>(&parsed) : text));
        QCOMPARE(std::get<Threshold>(parsed).value, value);
        QCOMPARE(std::get<Threshold>(parsed).address, address);
    } else {
        QVERIFY(std::holds_alternative<QString>(parsed));
        QVERIFY2(std::get<QString>(parsed).contains(problem),
                 qPrintable(std::get<QString>(parsed)));
    }
}

void TestReport::statisticsOfAFigure_data() {
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<double>("measured");
    // 200 loads: the i-th one took i ms, its first byte came at 1000 + i, its page painted
    // first at 10 i, largest at 2 i, loaded at 3 i, and shifted by i / 1000.
    QTest::newRow("median") << u"p50:ms<1"_s << 100.0;
    QTest::newRow("p75") << u"p75:ms<1"_s << 150.0;
    QTest::newRow("p95") << u"p95:ms<1"_s << 190.0;
    QTest::newRow("p99") << u"p99:ms<1"_s << 198.0;
    QTest::newRow("max") << u"max:ms<1"_s << 200.0;
    QTest::newRow("mean") << u"mean:ms<1"_s << 100.5;
    QTest::newRow("p75 of the first byte") << u"p75:ttfb_ms<1"_s << 1150.0;
    QTest::newRow("p75 of the load event") << u"p75:load_ms<1"_s << 450.0;
    QTest::newRow("p75 of the first paint") << u"p75:fcp_ms<1"_s << 1500.0;
    QTest::newRow("p75 of the largest paint") << u"p75:lcp_ms<1"_s << 300.0;
    QTest::newRow("p75 of the shifts") << u"p75:cls<1"_s << 0.15;
}

// Each statistic of each figure, by nearest rank over the raw loads (or their mean), as a
// threshold measures it.
void TestReport::statisticsOfAFigure() {
    QFETCH(QString, threshold);
    QFETCH(double, measured);
    LoadStatistics statistics;
    for (int i = 200; i >= 1; --i) {
        LoadRecord record;
        record.address = u"http://h/"_s + QString::number(i % 3);
        record.outcome = LoadOutcome::ok;
        record.ms = i;
        record.ttfbMs = 1000 + i;
        record.fcpMs = 10 * i;
        record.lcpMs = 2 * i;
        record.loadMs = 3 * i;
        record.cls = i / 1000.0;
        statistics.add(record);
    }
    const auto parsed = Threshold::parse(threshold);
    QVERIFY(std::holds_alternative<Threshold>(parsed));
    const ThresholdResult result = evaluate(std::get<Threshold>(parsed), statistics);
    QCOMPARE(result.loads, 200);
    QCOMPARE(result.measured.value_or(-1), measured);
}

void TestReport::thresholdsGate_data() {
    QTest::addColumn<QStringList>("thresholds");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("failedLines");
    // The fixture: ms of the loads that ended 100, 200, 300, 400 (a) and 50 (b); six loads,
    // one failed, one cut off, one HTTP error, two while the host was busy.
    QTest::newRow("none") << QStringList() << 0 << 0;
    QTest::newRow("holds") << QStringList{u"p95:ms<500"_s, u"failed_rate<=20%"_s} << 0 << 0;
    QTest::newRow("p95 too high") << QStringList{u"p95:ms<400"_s} << 4 << 1;
    QTest::newRow("one of two fails")
        << QStringList{u"p50:ms<1s"_s, u"http_error_rate<10%"_s} << 4 << 1;
    QTest::newRow("for one address")
        << QStringList{u"max:ms<=60@http://h/b"_s, u"max:ms<=60@http://h/a"_s} << 4 << 1;
    QTest::newRow("an address without loads fails")
        << QStringList{u"p50:ms<1@http://h/none"_s} << 4 << 1;
    QTest::newRow("a figure no load has fails") << QStringList{u"p75:lcp_ms<2500"_s} << 4 << 1;
    // Files without journeys: a rule of journeys' runs has nothing to show it holds.
    QTest::newRow("a journey rule without journeys fails")
        << QStringList{u"journey_failed_rate<100%"_s, u"p95:journey_ms<60s"_s} << 4 << 2;
    QTest::newRow("does not parse") << QStringList{u"p95:nothing<1"_s} << 2 << 0;
}

// A report judged by thresholds: exit 0 when every one holds, 4 with a line for each that
// fails (its measured value, and the loads taken while the host was busy), 2 before anything
// when one does not parse.
void TestReport::thresholdsGate() {
    QFETCH(QStringList, thresholds);
    QFETCH(int, code);
    QFETCH(int, failedLines);
    QStringList arguments = {u"--report"_s, m_copy1, m_copy2};
    for (const QString& threshold : thresholds) {
        arguments << u"--fail-if"_s << threshold;
    }
    QString out;
    QString err;
    QCOMPARE(run(arguments, out, err), code);
    QCOMPARE(err.count(u"vantrel: threshold failed: "_s), failedLines);
    if (code == 4) {
        QVERIFY2(err.contains(u"taken while the host was busy above 90 %"_s) ||
                     err.contains(u"no load"_s) || err.contains(u"no journey runs"_s),
                 qPrintable(err));
    }
    if (code == 2) {
        QVERIFY(out.isEmpty());
    }
}

void TestReport::thresholdAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("loads"); // in scope
    // Two loads written for http://EXAMPLE.com/a b, one hand-edited line for the same address,
    // one load with a password.
    QTest::newRow("as typed") << u"http://EXAMPLE.com/a b"_s << 3;
    QTest::newRow("as written") << u"http://example.com/a%20b"_s << 3;
    QTest::newRow("without a scheme") << u"example.com/a%20b"_s << 3;
    QTest::newRow("with its password") << u"http://u:secret@h/p"_s << 1;
    QTest::newRow("with the password masked") << u"http://u:***@h/p"_s << 1;
    QTest::newRow("another user") << u"http://v:secret@h/p"_s << 0;
    QTest::newRow("another path") << u"http://example.com/b"_s << 0;
}

// @ADDRESS names an address as the results file writes it: given as typed, it is made into the
// address the engine was given, and each row of that address counts, however a file spelled it.
void TestReport::thresholdAddresses() {
    QFETCH(QString, address);
    QFETCH(int, loads);
    Reading reading;
    readFiles(reading, {current +
                        "2026-12-12T10:00:00.000Z,http://example.com/a%20b,ok,200,0,100,,,,,,,1\r\n"
                        "2026-12-12T10:00:01.000Z,http://example.com/a%20b,ok,200,0,300,,,,,,,1\r\n"
                        "2026-12-12T10:00:02.000Z,HTTP://Example.COM/a%20b,ok,200,0,200,,,,,,,1\r\n"
                        "2026-12-12T10:00:03.000Z,http://u:***@h/p,ok,200,0,50,,,,,,,1\r\n"});
    QCOMPARE(reading.badLines, 0);
    const auto parsed = Threshold::parse(u"max:ms<250@"_s + address);
    QVERIFY(std::holds_alternative<Threshold>(parsed));
    const ThresholdResult result =
        evaluate(std::get<Threshold>(parsed), reading.report.statistics());
    QCOMPARE(result.loads, loads);
    if (loads == 3) {
        QCOMPARE(result.measured.value_or(-1), 300.0); // over the rows together
        QVERIFY(!result.passed);
    }
}

// JSON gains a time series of ten-second slices; JUnit gives one test case per threshold, or
// per address when none is given.
void TestReport::jsonTimeSeriesAndJunit() {
    QString out;
    QString err;
    QCOMPARE(run({u"--report"_s, m_copy1, m_copy2, u"--format"_s, u"json"_s}, out, err), 0);
    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    const QJsonArray series = json.value(u"time_series"_s).toArray();
    QCOMPARE(series.size(), 1); // all six loads started within ten seconds
    QCOMPARE(series[0].toObject().value(u"loads"_s).toInt(), 6);
    QCOMPARE(series[0].toObject().value(u"p50_ms"_s).toDouble(), 200.0);
    QCOMPARE(series[0].toObject().value(u"busy_loads"_s).toInt(), 2);

    const auto junit = [this](const QStringList& more, QString& xml) {
        xml.clear();
        QString errors;
        const int code =
            run(QStringList{u"--report"_s, m_copy1, m_copy2, u"--format"_s, u"junit"_s} + more, xml,
                errors);
        QXmlStreamReader reader(xml);
        QStringList cases;
        int failures = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == u"testcase"_s) {
                cases.append(reader.attributes().value(u"name"_s).toString());
            }
            failures += reader.isStartElement() && reader.name() == u"failure"_s ? 1 : 0;
        }
        return std::tuple{code, cases, failures, reader.hasError()};
    };
    QString xml;
    const auto [code, cases, failures, broken] =
        junit({u"--fail-if"_s, u"p95:ms<500"_s, u"--fail-if"_s, u"failed_rate<1%"_s}, xml);
    QVERIFY2(!broken, qPrintable(xml));
    QCOMPARE(code, 4);
    QCOMPARE(cases, QStringList({u"p95:ms<500"_s, u"failed_rate<1%"_s}));
    QCOMPARE(failures, 1);
    const auto [code2, cases2, failures2, broken2] = junit({}, xml);
    QVERIFY(!broken2);
    QCOMPARE(code2, 0);
    QCOMPARE(cases2, QStringList({u"http://h/a"_s, u"http://h/b"_s}));
    QCOMPARE(failures2, 2); // a has an HTTP error, b a failed load
}

namespace {
// A chart of the HTML report as drawn: its name, the figures of its y axis, and the boxes of
// its texts (11 px sans-serif, about 6.5 px a character).
struct Chart {
    QString label;
    QList<double> yTicks;
    QList<QRectF> boxes;
    QStringList texts;
};

QList<Chart> chartsOf(const QString& html) {
    QList<Chart> charts;
    static const QRegularExpression svgs(u"<svg role=\"img\" aria-label=\"([^\"]*)\"(.*?)</svg>"_s,
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression texts(
        u"<text class=\"tick[^\"]*\" x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"( text-anchor=\"(\\w+)\")?>"
        u"([^<]*)</text>"_s);
    for (auto svg = svgs.globalMatch(html); svg.hasNext();) {
        const auto s = svg.next();
        Chart chart{s.captured(1), {}, {}, {}};
        for (auto text = texts.globalMatch(s.captured(2)); text.hasNext();) {
            const auto t = text.next();
            const double width = 6.5 * static_cast<double>(t.captured(5).size());
            const double x = t.captured(1).toDouble();
            const QString anchor = t.captured(4);
            const double left = anchor == u"end"_s      ? x - width
                                : anchor == u"middle"_s ? x - width / 2
                                                        : x;
            chart.boxes.append(QRectF(left, t.captured(2).toDouble() - 9, width, 11));
            chart.texts.append(t.captured(5));
            if (anchor == u"end"_s) {
                chart.yTicks.append(t.captured(5).toDouble());
            }
        }
        charts.append(chart);
    }
    return charts;
}
} // namespace

void TestReport::htmlChartsReadable_data() {
    QTest::addColumn<QList<int>>("fastMs");
    QTest::addColumn<int>("slowMs");
    QTest::addColumn<int>("rounds");
    // Four fast pages and one slow one, a load each a second.
    QTest::newRow("one slow among fast, short run") << QList<int>{20, 90, 150, 340} << 3000 << 2;
    QTest::newRow("one slow among fast, longer run") << QList<int>{25, 60, 120, 300} << 2600 << 8;
    QTest::newRow("one load each") << QList<int>{5, 7, 9, 11} << 1200 << 1;
    // Two loads in all: the count axes go to 2.
    QTest::newRow("one address, two loads") << QList<int>{} << 800 << 2;
}

// Each address's load times on a scale of its own, counts in whole loads, and no text of a
// chart drawn over another.
void TestReport::htmlChartsReadable() {
    QFETCH(QList<int>, fastMs);
    QFETCH(int, slowMs);
    QFETCH(int, rounds);
    Report report;
    qint64 at = 1'000'000;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i <= fastMs.size(); ++i) {
            LoadRecord record;
            record.startMs = at;
            at += 1000;
            record.address = u"http://127.0.0.1/%1"_s.arg(i);
            record.outcome = round == 1 && i == 0 ? LoadOutcome::httpError : LoadOutcome::ok;
            record.ms = i < fastMs.size() ? fastMs[i] + round : slowMs;
            report.add(record);
        }
    }
    const QString html = report.render(u"html"_s);
    const QList<Chart> charts = chartsOf(html);
    QCOMPARE(charts.size(), fastMs.size() + 3);
    for (const Chart& chart : charts) {
        QVERIFY2(!chart.yTicks.isEmpty(), qPrintable(chart.label));
        const double top = *std::max_element(chart.yTicks.begin(), chart.yTicks.end());
        if (chart.label.startsWith(u"Load time over the run: "_s)) {
            const int address = chart.label.section(u'/', -1).toInt();
            const double slowest = address < fastMs.size() ? fastMs[address] + rounds - 1 : slowMs;
            // The axis reaches the slowest load, and not more than twice as far.
            QVERIFY2(
                top >= slowest && top <= 2 * slowest,
                qPrintable(
                    u"%1: axis to %2 for loads up to %3"_s.arg(chart.label).arg(top).arg(slowest)));
        } else {
            for (const double tick : chart.yTicks) {
                QVERIFY2(tick == std::floor(tick),
                         qPrintable(u"%1: a tick at %2 loads"_s.arg(chart.label).arg(tick)));
            }
        }
        for (qsizetype i = 0; i < chart.boxes.size(); ++i) {
            for (qsizetype j = i + 1; j < chart.boxes.size(); ++j) {
                QVERIFY2(!chart.boxes[i].intersects(chart.boxes[j]),
                         qPrintable(u"%1: \"%2\" over \"%3\""_s.arg(chart.label, chart.texts[i],
                                                                    chart.texts[j])));
            }
        }
    }
    QVERIFY(html.contains(u"time scale of its own"_s));
}

// The runs of each journey in the text and JSON reports: a run told by the line of the step
// that ended it, its time over the runs that completed, its failures by step and reason; and
// each step a row of the table, as an address is.
void TestReport::journeysSummed() {
    QString out;
    QString err;
    QCOMPARE(run({u"--report"_s, m_journeys}, out, err), 0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    const QString section = out.section(u"\n\nJourneys ("_s, 1).section(u"\n\n"_s, 0, 0);
    QCOMPARE(
        section.split(u'\n').mid(1),
        QStringList({u"checkout.json: 6 runs: 3 completed, 2 failed, 1 cut off, 4 steps not "
                     u"reached; p50 1400 ms, p75 2000 ms, p95 2000 ms"_s,
                     u"  1 failed at #2 click: no element matches aria/Sign in within 5000 ms"_s,
                     u"  1 failed at #4 waitForElement: no element matches #added within 5000 "
                     u"ms"_s,
                     u"search&find.json: 3 runs: 1 completed, 2 failed, 0 cut off; p50 800 ms, "
                     u"p75 800 ms, p95 800 ms"_s,
                     u"  2 failed at #2 click: expression stayed false for 5000 ms"_s}));

    out.clear();
    QCOMPARE(run({u"--report"_s, m_journeys, u"--format"_s, u"json"_s}, out, err), 0);
    const QJsonObject json = QJsonDocument::fromJson(out.toUtf8()).object();
    // The step's row: its lines' loads and outcomes, the median of those that ended.
    QJsonObject stepRow;
    for (const QJsonValue& row : json.value(u"addresses"_s).toArray()) {
        if (row.toObject().value(u"address"_s) == u"checkout.json #2 click aria/Sign in"_s) {
            stepRow = row.toObject();
        }
    }
    QCOMPARE(stepRow.value(u"loads"_s).toInt(), 6);
    QCOMPARE(stepRow.value(u"failed"_s).toInt(), 1);
    QCOMPARE(stepRow.value(u"cut_off"_s).toInt(), 1);
    QCOMPARE(stepRow.value(u"median_ms"_s).toDouble(), 230.0);

    const QJsonArray journeys = json.value(u"journeys"_s).toArray();
    QCOMPARE(journeys.size(), 2);
    const QJsonObject checkout = journeys[0].toObject();
    QCOMPARE(checkout.value(u"journey"_s).toString(), u"checkout.json"_s);
    QStringList counts;
    for (const char* key :
         {"runs", "completed", "failed", "cut_off", "not_reached", "p50_ms", "p75_ms", "p95_ms"}) {
        counts.append(QString::number(checkout.value(QLatin1String(key)).toDouble()));
    }
    QCOMPARE(counts, QStringList({u"6"_s, u"3"_s, u"2"_s, u"1"_s, u"4"_s, u"1400"_s, u"2000"_s,
                                  u"2000"_s}));
    QCOMPARE(
        checkout.value(u"failures"_s).toArray(),
        QJsonArray({QJsonObject{{u"step"_s, 2},
                                {u"label"_s, u"click aria/Sign in"_s},
                                {u"reason"_s, u"no element matches aria/Sign in within 5000 ms"_s},
                                {u"runs"_s, 1}},
                    QJsonObject{{u"step"_s, 4},
                                {u"label"_s, u"waitForElement #added"_s},
                                {u"reason"_s, u"no element matches #added within 5000 ms"_s},
                                {u"runs"_s, 1}}}));
    QStringList steps;
    for (const QJsonValue& step : checkout.value(u"steps"_s).toArray()) {
        const QJsonObject o = step.toObject();
        steps.append(u"%1 %2 %3"_s.arg(o.value(u"step"_s).toInt())
                         .arg(o.value(u"type"_s).toString())
                         .arg(o.value(u"median_ms"_s).toDouble()));
    }
    QCOMPARE(steps, QStringList({u"1 navigate 120"_s, u"2 click 230"_s, u"3 change 310"_s,
                                 u"4 waitForElement 770"_s}));
    const QJsonObject search = journeys[1].toObject();
    QCOMPARE(search.value(u"not_reached"_s).toInt(), 0);
    QCOMPARE(search.value(u"failures"_s).toArray().size(), 1);
    QCOMPARE(search.value(u"failures"_s).toArray()[0].toObject().value(u"runs"_s).toInt(), 2);
}

void TestReport::thresholdScopes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // empty: it parses
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("journey");
    QTest::addColumn<int>("step"); // 0: none
    QTest::addColumn<bool>("ofRuns");
    const auto good = [](const char* name, const QString& text, double value,
                         const QString& address, const QString& journey, int step, bool ofRuns) {
        QTest::newRow(name) << text << QString() << value << address << journey << step << ofRuns;
    };
    const auto bad = [](const char* name, const QString& text, const QString& problem) {
        QTest::newRow(name) << text << problem << 0.0 << QString() << QString() << 0 << false;
    };
    good("a step", u"p95:ms<900@checkout.json#3"_s, 900, {}, u"checkout.json"_s, 3, false);
    good("a step, a blank before #", u"failed_rate<1%@checkout.json #12"_s, 0.01, {},
         u"checkout.json"_s, 12, false);
    good("a step of a journey in a folder", u"max:lcp_ms<2s@flows/a b.json#1"_s, 2000, {},
         u"flows/a b.json"_s, 1, false);
    good("an address keeps its fragment", u"p95:ms<900@http://h/slides#2"_s, 900,
         u"http://h/slides#2"_s, {}, 0, false);
    good("a journey name is an address to a load's rule", u"p95:ms<900@checkout.json"_s, 900,
         u"checkout.json"_s, {}, 0, false);
    good("failed runs of a journey", u"journey_failed_rate<5%@checkout.json"_s, 0.05, {},
         u"checkout.json"_s, 0, true);
    good("runs cut off, of every journey", u"journey_cut_off_rate<=0.1"_s, 0.1, {}, {}, 0, true);
    good("the whole journey's time", u"P95:Journey_MS<8s@checkout.json"_s, 8000, {},
         u"checkout.json"_s, 0, true);
    bad("step 0", u"p95:ms<900@checkout.json#0"_s, u"a step is a number from 1"_s);
    bad("a journey rule for a step", u"p95:journey_ms<8s@checkout.json#3"_s,
        u"name the journey (@checkout.json)"_s);
    bad("a journey rate with a statistic", u"p95:journey_failed_rate<1%"_s,
        u"a rate takes no statistic"_s);
    bad("the journey's time without a statistic", u"journey_ms<8s"_s, u"needs a statistic"_s);
    bad("the journey's time in %", u"p95:journey_ms<8%"_s, u"takes no unit"_s);
    bad("a journey rate above 1 without %", u"journey_cut_off_rate<5"_s,
        u"a fraction of the runs"_s);
    bad("an unknown journey figure", u"p95:journey_seconds<5"_s, u"unknown figure"_s);
    bad("dropped starts of a step", u"dropped_rate<1%@checkout.json#2"_s, u"no address"_s);
}

// @NAME#N (or @NAME #N) scopes a rule to a journey's step; an address with a scheme keeps its
// #fragment. The rules of journeys' runs take a journey's name, never a step.
void TestReport::thresholdScopes() {
    QFETCH(QString, text);
    QFETCH(QString, problem);
    QFETCH(double, value);
    QFETCH(QString, address);
    QFETCH(QString, journey);
    QFETCH(int, step);
    QFETCH(bool, ofRuns);
    const auto parsed = Threshold::parse(text);
    if (!problem.isEmpty()) {
        QVERIFY(std::holds_alternative<QString>(parsed));
        QVERIFY2(std::get<QString>(parsed).contains(problem),
                 qPrintable(std::get<QString>(parsed)));
        return;
    }
    QVERIFY2(std::holds_alternative<Threshold>(parsed),
             qPrintable(std::get_if<QString>(&parsed) ? *std::get_if<QString>(&parsed) : text));
    const Threshold& threshold = std::get<Threshold>(parsed);
    QCOMPARE(threshold.value, value);
    QCOMPARE(threshold.address, address);
    QCOMPARE(threshold.journey, journey);
    QCOMPARE(threshold.step.value_or(0), step);
    QCOMPARE(threshold.ofRuns(), ofRuns);
}

void TestReport::journeyThresholds_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<double>("measured"); // -1: none
    QTest::addColumn<int>("loads");       // in scope: loads, or for a journey rule its runs
    QTest::addColumn<bool>("byLevel");    // judged again at each level of active users
    // The fixture of journeyFile().
    const auto row = [](const char* name, const QString& rule, bool passed, double measured,
                        int loads, bool byLevel) {
        QTest::newRow(name) << rule << passed << measured << loads << byLevel;
    };
    // #2's lines that ended: 200, 210, 230, 250 and 5080 ms (one more was cut off).
    row("a step", u"p95:ms<500@checkout.json#2"_s, false, 5080, 6, false);
    row("a step, a blank before #", u"max:ms<=400@checkout.json #3"_s, true, 350, 4, false);
    row("a step's rate", u"failed_rate<50%@search&find.json#2"_s, false, 2.0 / 3, 3, false);
    row("a step no line reached", u"p50:ms<1@checkout.json#9"_s, false, -1, 0, false);
    row("failed runs of a journey", u"journey_failed_rate<50%@checkout.json"_s, true, 2.0 / 6, 6,
        false);
    row("failed runs of every journey", u"journey_failed_rate<40%"_s, false, 4.0 / 9, 9, false);
    row("runs cut off", u"journey_cut_off_rate<=0@checkout.json"_s, false, 1.0 / 6, 6, false);
    row("the whole journey's time", u"p95:journey_ms<8s@checkout.json"_s, true, 2000, 6, false);
    // Completed: 800, 1000, 1400 and 2000 ms.
    row("every journey's time", u"p50:journey_ms<1s"_s, false, 1000, 9, false);
    row("a journey without runs", u"p95:journey_ms<1s@none.json"_s, false, -1, 0, false);
    row("an address among the journeys", u"max:ms<100@http://h/a"_s, true, 50, 1, false);
    row("over all loads", u"max:ms<6s"_s, true, 5310, 27, true);
}

// A rule judged on a journey's step, on the runs of a journey or of all, or on all loads; the
// levels of active users judge again only the rules over all loads.
void TestReport::journeyThresholds() {
    QFETCH(QString, rule);
    QFETCH(bool, passed);
    QFETCH(double, measured);
    QFETCH(int, loads);
    QFETCH(bool, byLevel);
    Reading reading;
    readFiles(reading, {journeyFile()});
    QCOMPARE(reading.badLines, 0);
    const auto parsed = Threshold::parse(rule);
    QVERIFY(std::holds_alternative<Threshold>(parsed));
    reading.report.setThresholds({std::get<Threshold>(parsed)});
    const ThresholdResult result = reading.report.thresholdResults().at(0);
    QCOMPARE(result.passed, passed);
    QCOMPARE(result.measured.value_or(-1), measured);
    QCOMPARE(result.loads, loads);
    const QString text = reading.report.render(u"text"_s);
    QVERIFY2(text.contains((passed ? u"threshold passed: "_s : u"threshold failed: "_s) + rule),
             qPrintable(text));
    const QString bend = text.section(u"where it bends"_s, 1);
    QVERIFY2(!bend.isEmpty(), qPrintable(text));
    QCOMPARE(bend.contains(rule + u": "_s), byLevel);
}

// JUnit gives a case per journey beside those of the addresses and steps, failing when a run
// failed; HTML shows each journey's steps and failures with every text escaped.
void TestReport::journeysInJunitAndHtml() {
    Reading reading;
    readFiles(reading, {journeyFile()});
    // A journey whose one run completed.
    for (int step = 1; step <= 2; ++step) {
        LoadRecord r;
        r.startMs = 2'000'000'000'000 + step;
        r.address = u"http://h/ok"_s;
        r.outcome = LoadOutcome::ok;
        r.ms = 10;
        r.journey = u"ok.json"_s;
        r.step = step;
        r.stepType = u"click"_s;
        r.journeySteps = 2;
        r.journeyMs = step == 2 ? std::optional<qint64>(20) : std::nullopt;
        reading.report.add(r);
    }
    const auto cases = [](const QString& xml) {
        QXmlStreamReader reader(xml);
        QStringList found;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == u"testcase"_s) {
                found.append(reader.attributes().value(u"classname"_s).toString() + u' ' +
                             reader.attributes().value(u"name"_s).toString());
            } else if (reader.isStartElement() && reader.name() == u"failure"_s) {
                found.last() += u" failed"_s;
            }
        }
        return reader.hasError() ? QStringList{reader.errorString()} : found;
    };
    const QStringList junit = cases(reading.report.render(u"junit"_s));
    QCOMPARE(junit.filter(u"vantrel.journeys"_s),
             QStringList({u"vantrel.journeys checkout.json failed"_s,
                          u"vantrel.journeys search&find.json failed"_s,
                          u"vantrel.journeys ok.json"_s}));
    QVERIFY(junit.contains(u"vantrel.addresses checkout.json #4 waitForElement #added failed"_s));
    QVERIFY(junit.contains(u"vantrel.addresses http://h/a"_s));
    reading.report.setThresholds({std::get<Threshold>(Threshold::parse(u"p95:ms<1s"_s))});
    QCOMPARE(cases(reading.report.render(u"junit"_s)),
             QStringList({u"vantrel.thresholds p95:ms<1s failed"_s}));

    const QString html = reading.report.render(u"html"_s);
    QVERIFY2(!html.contains(u"<script"_s), qPrintable(html));
    QVERIFY(!html.contains(u"search&find"_s));
    const QString section = html.section(u"<h2>Journeys</h2>"_s, 1).section(u"<h2>"_s, 0, 0);
    QCOMPARE(section.count(u"<h3 class=\"address\">"_s), 3);
    QVERIFY(section.contains(u"<h3 class=\"address\">search&amp;find.json</h3>"_s));
    // A segment per step, the label in its title, the runs that failed there under it.
    const QString search = section.section(u"search&amp;find.json"_s, 1).section(u"<h3"_s, 0, 0);
    QCOMPARE(search.count(u"<g><title>"_s), 2);
    QVERIFY2(search.contains(u"<title>#2 click &lt;script&gt;alert(1)&lt;/script&gt;: median 5000 "
                             u"ms, 2 runs failed here</title>"_s),
             qPrintable(search));
    QVERIFY(search.contains(u"font-weight=\"bold\">2 failed</tspan>"_s));
    QVERIFY(search.contains(u"<li>2 failed at #2 click &lt;script&gt;alert(1)&lt;/script&gt;: "
                            u"expression stayed false for 5000 ms</li>"_s));
    const QString checkout =
        section.section(u"<h3 class=\"address\">checkout.json</h3>"_s, 1).section(u"<h3"_s, 0, 0);
    QVERIFY(checkout.contains(u"<p>6 runs: 3 completed, 2 failed, 1 cut off, 4 steps not reached; "
                              u"p50 1400 ms, p75 2000 ms, p95 2000 ms</p>"_s));
    QVERIFY(checkout.contains(u"1 run failed here, 1 run cut off here</title>"_s));
}

// A file without journeys gives the report it gave before them: no section of journeys in any
// format, and the same bytes whether it has the journey columns (empty) or an earlier header.
void TestReport::withoutJourneysAsBefore() {
    QByteArray earlier = csv::line(LoadRecord::columns().mid(0, 20));
    QByteArray now = csv::line(LoadRecord::columns());
    for (int i = 0; i < 12; ++i) {
        LoadRecord r;
        r.startMs = 1'000'000 + i * 700;
        r.address = u"http://h/"_s + QString::number(i % 3);
        r.outcome = i % 5 == 4 ? LoadOutcome::failed : LoadOutcome::ok;
        r.ms = 100 + i * 37;
        r.activeUsers = 1 + i / 4;
        r.hostBusy = i % 4 == 0 ? 95 : 10;
        earlier += csv::line(r.fields().mid(0, 20));
        now += csv::line(r.fields());
    }
    QVERIFY(now != earlier);
    const auto thresholds = {std::get<Threshold>(Threshold::parse(u"p95:ms<300"_s)),
                             std::get<Threshold>(Threshold::parse(u"failed_rate<1%@http://h/1"_s))};
    for (const bool judged : {false, true}) {
        for (const QString& format : {u"text"_s, u"csv"_s, u"json"_s, u"junit"_s, u"html"_s}) {
            Reading before;
            Reading after;
            readFiles(before, {earlier});
            readFiles(after, {now});
            QCOMPARE(after.badLines, 0);
            if (judged) {
                before.report.setThresholds(thresholds);
                after.report.setThresholds(thresholds);
            }
            const QString report = after.report.render(format);
            QCOMPARE(report, before.report.render(format));
            QVERIFY2(!report.contains(u"journey"_s, Qt::CaseInsensitive), qPrintable(format));
        }
    }
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
