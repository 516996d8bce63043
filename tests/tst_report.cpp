// The command line's report over hand-written results files: counts and percentiles per
// address and in total, in text, CSV and JSON; malformed lines named and skipped; exit codes.
#include "commandline.h"
#include "loadstatistics.h"
#include "progressline.h"
#include "report.h"
#include "resultsreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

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
} // namespace

class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void formats_data();
    void formats();
    void arguments_data();
    void arguments();
    void progressOnATerminal();
    void progressInALog();
    void badLines_data();
    void badLines();
    void strayQuoteCostsOneLine();
    void filesOfEarlierVersions();
    void csvQuotesEveryLineEnd();

private:
    int run(const QStringList& arguments, QString& out, QString& err) const;
    QTemporaryDir m_dir;
    QString m_copy1;
    QString m_copy2;
};

void TestReport::initTestCase() {
    m_copy1 = m_dir.filePath(u"copy1.csv"_s);
    m_copy2 = m_dir.filePath(u"copy2.csv"_s);
    for (const auto& [path, bytes] : {std::pair{m_copy1, copy1}, std::pair{m_copy2, copy2}}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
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
        const QJsonArray array = QJsonDocument::fromJson(out.toUtf8()).array();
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
    QCOMPARE(rows[0],
             QStringList({u"http://h/a"_s, u"4"_s, u"3"_s, u"1"_s, u"0"_s, u"0"_s, u"200"_s,
                          u"300"_s, u"400"_s, u"400"_s, u"400"_s, u"0.667"_s, u"2"_s}));
    // b: only the failed load has a load time (the cut-off's 9000 ms is none).
    QCOMPARE(rows[1].mid(0, 11),
             QStringList({u"http://h/b"_s, u"2"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"50"_s, u"50"_s,
                          u"50"_s, u"50"_s, u"50"_s}));
    QCOMPARE(rows[2].mid(0, 8),
             QStringList({u"total"_s, u"6"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, u"200"_s, u"300"_s}));
    QCOMPARE(rows[2].mid(11), QStringList({u"1"_s, u"2"_s}));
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

QTEST_MAIN(TestReport)
#include "tst_report.moc"
