// The record of each load: percentiles by nearest rank, the results file's lines, the host's
// CPU load, the statistics per address and their window.
#include "cpuload.h"
#include "csvreader.h"
#include "fakes.h"
#include "loadrecord.h"
#include "loadrecorder.h"
#include "loadstatistics.h"
#include "percentile.h"
#include "resultsfile.h"
#include "statisticswindow.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
LoadReport report(const QString& address, const QString& outcome, qint64 ms) {
    LoadReport r;
    r.address = address;
    r.outcome = outcome;
    r.ms = ms;
    return r;
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void percentile_data();
    void percentile();
    void csvFields_data();
    void csvFields();
    void cpuLoad();
    void statisticsPerAddress();
    void resultsFileKeepsEveryLine();
    void unwritableResultsFolder();
    void windowFollowsTheRecords();
};

void TestRecords::percentile_data() {
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<double>("p");
    QTest::addColumn<double>("expected"); // -1: none
    const QList<double> ten = {15, 20, 35, 40, 50, 55, 60, 70, 80, 100};
    QTest::newRow("empty") << QList<double>{} << 50.0 << -1.0;
    QTest::newRow("one value, median") << QList<double>{7} << 50.0 << 7.0;
    QTest::newRow("one value, p99") << QList<double>{7} << 99.0 << 7.0;
    QTest::newRow("median of ten: rank 5") << ten << 50.0 << 50.0;
    QTest::newRow("p95 of ten: rank 10") << ten << 95.0 << 100.0;
    QTest::newRow("p90 of ten: rank 9") << ten << 90.0 << 80.0;
    QTest::newRow("p30 of ten: rank 3") << ten << 30.0 << 35.0;
    QTest::newRow("p0 is the smallest") << ten << 0.0 << 15.0;
    QTest::newRow("p100 is the largest") << ten << 100.0 << 100.0;
    QTest::newRow("unsorted input") << QList<double>{9, 1, 5, 3, 7} << 50.0 << 5.0;
    QTest::newRow("out of range") << ten << 101.0 << -1.0;
}

void TestRecords::percentile() {
    QFETCH(QList<double>, values);
    QFETCH(double, p);
    QFETCH(double, expected);
    const auto result = nearestRank(std::vector<double>(values.begin(), values.end()), p);
    QCOMPARE(result.value_or(-1), expected);
}

void TestRecords::csvFields_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("plain") << u"http://127.0.0.1/a"_s;
    QTest::newRow("comma") << u"http://127.0.0.1/a?x=1,2"_s;
    QTest::newRow("quote") << u"http://127.0.0.1/\"q\""_s;
    QTest::newRow("line end") << u"a\r\nb"_s;
    QTest::newRow("empty") << QString();
}

// Every line reads back, by a reader of its own, as the record's fields, the header first.
void TestRecords::csvFields() {
    QFETCH(QString, address);
    LoadRecord record{QDateTime(QDate(2026, 12, 12), QTime(17, 1, 2, 345), Qt::UTC),
                      report(address, u"ok"_s, 1234), 1};
    record.report.status = 200;
    record.report.ttfbMs = 12.25;
    record.report.bytes = 5120;
    const auto rows = readCsv(csvLine(LoadRecord::columns()) + csvLine(record.fields()));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0],
             QStringList({u"time"_s, u"address"_s, u"outcome"_s, u"status"_s, u"seconds"_s, u"ms"_s,
                          u"ttfb_ms"_s, u"dom_ms"_s, u"load_ms"_s, u"bytes"_s, u"host_busy"_s}));
    QCOMPARE(rows[1],
             QStringList({u"2026-12-12T17:01:02.345Z"_s, address, u"ok"_s, u"200"_s, u"1"_s,
                          u"1234"_s, u"12.3"_s, QString(), QString(), u"5120"_s, QString()}));
}

void TestRecords::cpuLoad() {
    const auto from = CpuLoad::parse("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3 4\n");
    const auto to = CpuLoad::parse("cpu  250 0 150 800 100 0 0 0 0 0\n");
    QVERIFY(from && to);
    QCOMPARE(CpuLoad::busyPercent(*from, *to).value_or(-1), 200.0 / 300.0 * 100.0);
    QVERIFY(!CpuLoad::parse("intr 1 2 3\n"));
    QVERIFY(!CpuLoad::parse("cpu x y z w v\n"));
    QVERIFY(!CpuLoad::busyPercent(*to, *from)); // a clock that went back gives nothing
    QVERIFY(CpuLoad::sample());                 // this machine's /proc/stat reads
}

// Per address and in total: outcomes counted, load times of the loads that ended.
void TestRecords::statisticsPerAddress() {
    LoadStatistics statistics;
    QSignalSpy changed(&statistics, &LoadStatistics::changed);
    const auto add = [&statistics](const LoadReport& r, std::optional<double> busy = {}) {
        LoadRecord record{QDateTime::currentDateTimeUtc(), r, 0};
        record.report.hostBusy = busy;
        statistics.add(record);
    };
    add(report(u"a"_s, u"ok"_s, 100));
    add(report(u"a"_s, u"ok"_s, 300), 95.0);
    add(report(u"a"_s, u"http-error"_s, 200));
    add(report(u"b"_s, u"failed"_s, 50), 50.0);
    add(report(u"b"_s, u"cut-off"_s, 9000), 91.0);
    QCOMPARE(changed.size(), 5);
    QCOMPARE(statistics.rows().size(), std::size_t(2));
    const AddressStatistics& a = statistics.rows()[0];
    QCOMPARE(a.loads, 3);
    QCOMPARE(a.ok, 2);
    QCOMPARE(a.httpErrors, 1);
    QCOMPARE(a.median().value_or(-1), 200.0);
    QCOMPARE(a.max().value_or(-1), 300.0);
    QCOMPARE(a.lastMs.value_or(-1), 200.0);
    const AddressStatistics& b = statistics.rows()[1];
    QCOMPARE(b.failed, 1);
    QCOMPARE(b.cutOff, 1);
    QCOMPARE(b.max().value_or(-1), 50.0); // the cut-off's 9000 ms is no load time
    QCOMPARE(statistics.total().loads, 5);
    QCOMPARE(statistics.total().p95().value_or(-1), 300.0);
    QCOMPARE(statistics.busyLoads(), 2);
}

void TestRecords::resultsFileKeepsEveryLine() {
    QTemporaryDir dir;
    FakeMessages messages;
    ResultsFile file(dir.filePath(u"results"_s), messages);
    LoadStatistics statistics;
    LoadRecorder recorder(file, statistics);
    recorder.record(report(u"http://127.0.0.1/x,y"_s, u"ok"_s, 12), 0);
    recorder.record(report(u"http://127.0.0.1/z"_s, u"cut-off"_s, 1000), std::nullopt);
    // Each line is on disk as soon as it is written: read while the file is still open.
    QFile written(file.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const auto rows = readCsv(written.readAll());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][1], u"http://127.0.0.1/x,y"_s);
    QCOMPARE(rows[2][2], u"cut-off"_s);
    QCOMPARE(rows[2][4], QString()); // no seconds for a load cut off
    QVERIFY(QFileInfo(file.path())
                .fileName()
                .endsWith(u"-%1.csv"_s.arg(QCoreApplication::applicationPid())));
    QVERIFY(messages.shown.isEmpty());
}

// A folder that cannot be written is said once; recording goes on.
void TestRecords::unwritableResultsFolder() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"results"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeMessages messages;
    ResultsFile file(dir.filePath(u"results"_s), messages);
    LoadStatistics statistics;
    LoadRecorder recorder(file, statistics);
    for (int i = 0; i < 3; ++i) {
        recorder.record(report(u"a"_s, u"ok"_s, 10), 0);
    }
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY(messages.shown[0].contains(dir.filePath(u"results"_s)));
    QCOMPARE(statistics.total().loads, 3);
}

// The window's rows follow the records; it sorts by a column and copies as text.
void TestRecords::windowFollowsTheRecords() {
    LoadStatistics statistics;
    FakeClipboard clipboard;
    StatisticsWindow window(statistics, clipboard);
    const auto add = [&statistics](const QString& address, qint64 ms) {
        statistics.add({QDateTime::currentDateTimeUtc(), report(address, u"ok"_s, ms), 0});
    };
    add(u"slow"_s, 900);
    add(u"fast"_s, 10);
    add(u"slow"_s, 700);
    QTableWidget* table = window.table();
    QCOMPARE(table->rowCount(), 3);              // two addresses and the total
    table->sortByColumn(1, Qt::DescendingOrder); // loads, as numbers
    QCOMPARE(table->item(0, 0)->text(), u"Total"_s);
    QCOMPARE(table->item(1, 0)->text(), u"slow"_s);
    QCOMPARE(table->item(1, 6)->text(), u"700"_s); // median of 700 and 900 by nearest rank
    QCOMPARE(table->item(2, 0)->text(), u"fast"_s);
    add(u"new"_s, 5);
    QCOMPARE(table->rowCount(), 4);

    window.copy();
    const QStringList lines = clipboard.text.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(u"Address\tLoads\tOK\t"_s));
    QVERIFY(clipboard.text.contains(u"slow\t2\t2\t0\t0\t0\t700\t900\t900\t700"_s));
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
