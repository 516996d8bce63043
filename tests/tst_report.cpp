// The command line's report over hand-written results files: counts and percentiles per
// address and in total, in text, CSV and JSON; malformed lines named and skipped; exit codes.
#include "commandline.h"
#include "loadstatistics.h"
#include "progressline.h"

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

QTEST_MAIN(TestReport)
#include "tst_report.moc"
