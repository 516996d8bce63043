// The record of each load: percentiles by nearest rank, the one CSV codec, the results file's
// lines (whole or none), the host's CPU load, the recorder, the statistics per address and
// their window.
#include "cpuload.h"
#include "csv.h"
#include "csvreader.h"
#include "fakes.h"
#include "filesizelimit.h"
#include "input.h"
#include "loadrecord.h"
#include "loadstatistics.h"
#include "percentile.h"
#include "recorder.h"
#include "report.h"
#include "resultsfile.h"
#include "resultsreader.h"
#include "statisticswindow.h"
#include "threshold.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
LoadRecord record(const QString& address, LoadOutcome outcome, qint64 ms) {
    LoadRecord r;
    r.startMs = QDateTime::currentMSecsSinceEpoch();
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
    void csvReaderResyncs();
    void columnsReadByName_data();
    void columnsReadByName();
    void longLinesReadBack_data();
    void longLinesReadBack();
    void passwordsAreMasked_data();
    void passwordsAreMasked();
    void cpuLoad();
    void statisticsPerAddress();
    void resultsFileKeepsEveryLine();
    void fullDiskLeavesNoHalfLine();
    void unwritableResultsFolder();
    void windowFollowsTheRecords();
    void stepsSortByNumber();
    void totalStaysLast_data();
    void totalStaysLast();
    void everyFaceShowsTheSameRow_data();
    void everyFaceShowsTheSameRow();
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
    QTest::newRow("p75 of ten: rank 8") << ten << 75.0 << 70.0;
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
    const std::vector<double> sample(values.begin(), values.end());
    QCOMPARE(nearestRank(sample, p).value_or(-1), expected);
    std::vector<double> sorted = sample;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(nearestRankOfSorted(sorted, p).value_or(-1), expected);
}

void TestRecords::csvFields_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    QTest::newRow("plain") << u"http://127.0.0.1/a"_s << QString();
    QTest::newRow("comma") << u"http://127.0.0.1/a?x=1,2"_s << u"a, b"_s;
    QTest::newRow("quote") << u"http://127.0.0.1/\"q\""_s << u"\"quoted\""_s;
    QTest::newRow("line end") << u"a\r\nb"_s << u"one\ntwo"_s;
    QTest::newRow("lone CR") << u"a\rb"_s << u"x\r"_s;
    QTest::newRow("empty") << QString() << QString();
}

// Every line reads back, by a reader of its own and by the program's, as the record's fields,
// the header first.
void TestRecords::csvFields() {
    QFETCH(QString, address);
    QFETCH(QString, error);
    LoadRecord r = record(address, LoadOutcome::failed, 1234);
    r.startMs = QDateTime(QDate(2026, 12, 12), QTime(17, 1, 2, 345), Qt::UTC).toMSecsSinceEpoch();
    r.status = 200;
    r.seconds = 1;
    r.ttfbMs = 12.25;
    r.bytes = 5120;
    r.error = error;
    r.user = 3;
    r.fcpMs = 480;
    r.cls = 0.0416;
    r.requests = 7;
    r.failedRequests = 1;
    const QByteArray bytes = csv::line(LoadRecord::columns()) + csv::line(r.fields());
    const auto rows = readCsv(bytes);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0], QStringList({u"time"_s,           u"address"_s,
                                   u"outcome"_s,        u"status"_s,
                                   u"seconds"_s,        u"ms"_s,
                                   u"ttfb_ms"_s,        u"dom_ms"_s,
                                   u"load_ms"_s,        u"bytes"_s,
                                   u"host_busy"_s,      u"error"_s,
                                   u"user"_s,           u"fcp_ms"_s,
                                   u"lcp_ms"_s,         u"cls"_s,
                                   u"requests"_s,       u"failed_requests"_s,
                                   u"resource_bytes"_s, u"active_users"_s,
                                   u"journey"_s,        u"step"_s,
                                   u"step_type"_s,      u"step_label"_s,
                                   u"journey_steps"_s,  u"journey_ms"_s}));
    QCOMPARE(rows[1], QStringList({u"2026-12-12T17:01:02.345Z"_s,
                                   address,
                                   u"failed"_s,
                                   u"200"_s,
                                   u"1"_s,
                                   u"1234"_s,
                                   u"12.3"_s,
                                   QString(),
                                   QString(),
                                   u"5120"_s,
                                   QString(),
                                   error,
                                   u"3"_s,
                                   u"480.0"_s,
                                   QString(),
                                   u"0.042"_s,
                                   u"7"_s,
                                   u"1"_s,
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString(),
                                   QString()}));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    csv::Reader reader(buffer);
    csv::Reader::Record row;
    QVERIFY(reader.next(row));
    QVERIFY(reader.next(row));
    QCOMPARE(row.fields, rows[1]);
    QVERIFY(!reader.next(row));
}

// A quote that never closes costs its own line, not the lines after it.
void TestRecords::csvReaderResyncs() {
    QBuffer buffer;
    buffer.setData("a,\"b\r\nc,d\r\ne,f\r\n\"g\nh\",i\r\n");
    buffer.open(QIODevice::ReadOnly);
    csv::Reader reader(buffer);
    csv::Reader::Record row;
    QList<QStringList> rows;
    QList<qint64> lines;
    while (reader.next(row)) {
        // The caller's own test of a record: two fields, no CR LF inside them.
        if (row.fields.size() != 2 || row.fields.join(QString()).contains(u"\r\n"_s)) {
            reader.resync();
            continue;
        }
        rows.append(row.fields);
        lines.append(row.line);
    }
    QCOMPARE(rows, (QList<QStringList>{{u"c"_s, u"d"_s}, {u"e"_s, u"f"_s}, {u"g\nh"_s, u"i"_s}}));
    QCOMPARE(lines, (QList<qint64>{2, 3, 4}));
}

void TestRecords::columnsReadByName_data() {
    QTest::addColumn<QStringList>("header");
    const QStringList columns = LoadRecord::columns();
    QTest::newRow("this version's") << columns;
    QTest::newRow("in reverse") << QStringList(columns.rbegin(), columns.rend());
    QTest::newRow("an earlier version's, without error and user") << columns.mid(0, 11);
    QTest::newRow("an earlier version's, without what the page measured") << columns.mid(0, 13);
    QTest::newRow("an earlier version's, without journeys") << columns.mid(0, 20);
    QTest::newRow("what a record needs, among another program's columns")
        << QStringList{u"ms"_s, u"note"_s, u"outcome"_s, u"address"_s, u"time"_s, u"cls"_s};
}

// Whatever columns a header names, in whatever order, each field reads back into its own value
// of the record, as the file would write it again; a column the header lacks is absent.
void TestRecords::columnsReadByName() {
    QFETCH(QStringList, header);
    // Every value set, each unlike the others, each as the file writes it.
    LoadRecord full = record(u"http://127.0.0.1/a,b"_s, LoadOutcome::httpError, 1234);
    full.status = 404;
    full.seconds = 2;
    full.ttfbMs = 12.5;
    full.domMs = 34.5;
    full.loadMs = 56.5;
    full.bytes = 5120;
    full.hostBusy = 91.5;
    full.error = u"why, \"quoted\""_s;
    full.user = 3;
    full.fcpMs = 480.5;
    full.lcpMs = 1200.5;
    full.cls = 0.125;
    full.requests = 7;
    full.failedRequests = 1;
    full.resourceBytes = 123456;
    full.activeUsers = 4;
    full.journey = u"flows/checkout, \"a\".json"_s;
    full.step = 3;
    full.stepType = u"click"_s;
    full.stepLabel = u"click aria/Sign in"_s;
    full.journeySteps = 7;
    full.journeyMs = 4321;
    const QStringList columns = LoadRecord::columns();
    const QStringList fields = full.fields();
    QStringList line;
    QStringList expected;
    for (const QString& name : header) {
        line.append(columns.contains(name) ? fields[columns.indexOf(name)] : u"other"_s);
    }
    for (qsizetype i = 0; i < columns.size(); ++i) {
        expected.append(header.contains(columns[i]) ? fields[i] : QString());
    }
    QList<LoadRecord> read;
    ResultsReader reader([&read](LoadRecord&& r) { read.append(std::move(r)); });
    reader.read(csv::line(header) + csv::line(line), u"f.csv"_s);
    QVERIFY2(reader.problems().isEmpty(), qPrintable(reader.problems().join(u'\n')));
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].fields(), expected);
    // A step's line is a step's row; a line without the journey's columns, an address's.
    QCOMPARE(read[0].rowName(), header.contains(u"step"_s)
                                    ? u"flows/checkout, \"a\".json #3 click aria/Sign in"_s
                                    : u"http://127.0.0.1/a,b"_s);
}

void TestRecords::longLinesReadBack_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("addressRead");
    QTest::addColumn<QString>("errorRead");
    const QString host = u"http://127.0.0.1/"_s;
    const QString mib(1 << 20, u'a');
    const qsizetype most = LoadRecord::maxAddressChars;
    const QString longest = host + QString(most - host.size(), u'b');
    QTest::newRow("a path of 1 MiB") << host + mib << QString() << host + mib << QString();
    QTest::newRow("as long as the engine loads") << longest << QString() << longest << QString();
    QTest::newRow("longer than the engine loads: cut")
        << longest + u"cc"_s << QString() << longest << QString();
    QTest::newRow("cut before a character of two halves")
        << longest.chopped(1) + u"\U0001F600"_s << QString() << longest.chopped(1) << QString();
    QTest::newRow("a long reason of quotes: cut")
        << host << QString(LoadRecord::maxErrorChars + 10, u'"') << host
        << QString(LoadRecord::maxErrorChars, u'"');
}

// Every line the results file gets reads back, by the program's own reader: an address as long
// as the engine loads whole, a longer one (and a long reason) cut at a bound the reader takes.
void TestRecords::longLinesReadBack() {
    QFETCH(QString, address);
    QFETCH(QString, error);
    QFETCH(QString, addressRead);
    QFETCH(QString, errorRead);
    QTemporaryDir dir;
    ResultsFile file(dir.filePath(u"run.csv"_s));
    QVERIFY(file.create());
    LoadRecord written = record(address, LoadOutcome::failed, 7);
    written.error = error;
    QVERIFY(file.append(written));
    QVERIFY(file.append(record(u"http://127.0.0.1/next"_s, LoadOutcome::ok, 8)));
    QList<LoadRecord> read;
    ResultsReader reader([&read](LoadRecord&& r) { read.append(std::move(r)); });
    QFile bytes(file.path());
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    reader.read(bytes, file.path());
    QVERIFY2(reader.problems().isEmpty(), qPrintable(reader.problems().join(u'\n')));
    QCOMPARE(read.size(), 2);
    QVERIFY(read[0].address == addressRead); // not QCOMPARE: it would print megabytes
    QVERIFY(read[0].error == errorRead);
    QCOMPARE(read[0].ms, 7);
    QCOMPARE(read[1].address, u"http://127.0.0.1/next"_s);
}

void TestRecords::passwordsAreMasked_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("written");
    QTest::newRow("password") << u"http://user:secret@127.0.0.1/a"_s
                              << u"http://user:***@127.0.0.1/a"_s;
    QTest::newRow("user alone") << u"http://user@127.0.0.1/a"_s << u"http://user@127.0.0.1/a"_s;
    QTest::newRow("none") << u"http://127.0.0.1/a?p=1"_s << u"http://127.0.0.1/a?p=1"_s;
}

void TestRecords::passwordsAreMasked() {
    QFETCH(QString, address);
    QFETCH(QString, written);
    QCOMPARE(withoutPassword(address), written);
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
    const auto add = [&statistics](LoadRecord r, std::optional<double> busy = {}) {
        r.hostBusy = busy;
        statistics.add(r);
    };
    add(record(u"a"_s, LoadOutcome::ok, 100));
    add(record(u"a"_s, LoadOutcome::ok, 300), 95.0);
    add(record(u"a"_s, LoadOutcome::httpError, 200));
    add(record(u"b"_s, LoadOutcome::failed, 50), 50.0);
    add(record(u"b"_s, LoadOutcome::cutOff, 9000), 91.0);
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
    ResultsFile file(dir.filePath(u"results/run.csv"_s));
    Report report;
    const LoadStatistics& statistics = report.statistics();
    Recorder recorder(&file, report);
    recorder.take(record(u"http://127.0.0.1/x,y"_s, LoadOutcome::ok, 12));
    recorder.take(record(u"http://127.0.0.1/z"_s, LoadOutcome::cutOff, 1000));
    // Each line is on disk as soon as it is written: read while the file is still open.
    QFile written(file.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const auto rows = readCsv(written.readAll());
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][1], u"http://127.0.0.1/x,y"_s);
    QCOMPARE(rows[2][2], u"cut-off"_s);
    QCOMPARE(rows[2][4], QString()); // no seconds for a load cut off
    QCOMPARE(recorder.unwritten(), 0);
    QCOMPARE(statistics.total().loads, 2);
    // A file that exists is never replaced.
    ResultsFile again(file.path());
    QVERIFY(!again.create());
}

// A write that fails halfway is taken back: the file holds whole lines only, and the next
// line that fits is written whole after them. The first failure is said once.
void TestRecords::fullDiskLeavesNoHalfLine() {
    QTemporaryDir dir;
    ResultsFile file(dir.filePath(u"run.csv"_s));
    Report report;
    const LoadStatistics& statistics = report.statistics();
    Recorder recorder(&file, report);
    QSignalSpy failed(&recorder, &Recorder::writeFailed);
    QVERIFY(file.create());
    const qint64 header = QFileInfo(file.path()).size();
    {
        FileSizeLimit limit(static_cast<rlim_t>(header + 100));
        recorder.take(record(u"http://127.0.0.1/short"_s, LoadOutcome::ok, 1));
        for (int i = 0; i < 3; ++i) {
            recorder.take(record(u"http://127.0.0.1/"_s + QString(200, u'x'), LoadOutcome::ok, 1));
        }
    }
    recorder.take(record(u"http://127.0.0.1/after"_s, LoadOutcome::ok, 1));
    QCOMPARE(recorder.unwritten(), 3);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(statistics.total().loads, 5); // every load counts, written or not
    QFile written(file.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.endsWith("\r\n"));
    const auto rows = readCsv(bytes);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][1], u"http://127.0.0.1/short"_s);
    QCOMPARE(rows[2][1], u"http://127.0.0.1/after"_s);
}

// A folder that cannot be written is said once; recording goes on.
void TestRecords::unwritableResultsFolder() {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(u"results"_s));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ResultsFile file(dir.filePath(u"results/run.csv"_s));
    Report report;
    const LoadStatistics& statistics = report.statistics();
    Recorder recorder(&file, report);
    QSignalSpy failed(&recorder, &Recorder::writeFailed);
    for (int i = 0; i < 3; ++i) {
        recorder.take(record(u"a"_s, LoadOutcome::ok, 10));
    }
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(dir.filePath(u"results"_s)));
    QCOMPARE(recorder.unwritten(), 3);
    QCOMPARE(statistics.total().loads, 3);
}

// The window's rows follow the records; it sorts by a column and copies as text.
void TestRecords::windowFollowsTheRecords() {
    LoadStatistics statistics;
    FakeClipboard clipboard;
    Report report;
    StatisticsWindow window(report, clipboard);
    const auto add = [&report](const QString& address, qint64 ms) {
        report.add(record(address, LoadOutcome::ok, ms));
    };
    add(u"slow"_s, 900);
    add(u"fast"_s, 10);
    add(u"slow"_s, 700);
    QTableWidget* table = window.table();
    QCOMPARE(table->rowCount(), 3);              // two addresses and the total
    window.sortByColumn(1, Qt::DescendingOrder); // loads, as numbers
    QCOMPARE(table->item(0, 0)->text(), u"slow"_s);
    QCOMPARE(table->item(0, 6)->text(), u"700"_s); // median of 700 and 900 by nearest rank
    QCOMPARE(table->item(1, 0)->text(), u"fast"_s);
    QCOMPARE(table->item(2, 0)->text(), u"Total"_s);
    add(u"new"_s, 5);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->item(3, 0)->text(), u"Total"_s);

    window.copy();
    const QStringList lines = clipboard.text.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].startsWith(u"Address\tLoads\tOK\t"_s));
    QVERIFY(clipboard.text.contains(u"slow\t2\t2\t0\t0\t0\t700\t900\t900\t900\t700"_s));
    QVERIFY(lines[4].startsWith(u"Total\t4\t"_s)); // copied in the order shown
}

// Sorted by name, a journey's steps keep their order (#2 before #10) and stand where the
// journey's name sorts among the addresses.
void TestRecords::stepsSortByNumber() {
    Report report;
    FakeClipboard clipboard;
    StatisticsWindow window(report, clipboard);
    for (const int step : {10, 2, 1}) {
        LoadRecord r = record(u"http://h/shop"_s, LoadOutcome::ok, 100);
        r.journey = u"b.json"_s;
        r.step = step;
        r.stepLabel = u"click #%1"_s.arg(step);
        report.add(r);
    }
    report.add(record(u"c"_s, LoadOutcome::ok, 5));
    report.add(record(u"A"_s, LoadOutcome::ok, 5));
    report.add(record(u"b.json"_s, LoadOutcome::ok, 5)); // an address of that name
    const auto shown = [&window] {
        QStringList names;
        for (int row = 0; row < window.table()->rowCount(); ++row) {
            names.append(window.table()->item(row, 0)->text());
        }
        return names;
    };
    QCOMPARE(shown().mid(0, 3), QStringList({u"b.json #10 click #10"_s, u"b.json #2 click #2"_s,
                                             u"b.json #1 click #1"_s})); // as first seen
    const QStringList up = {u"A"_s,
                            u"b.json"_s,
                            u"b.json #1 click #1"_s,
                            u"b.json #2 click #2"_s,
                            u"b.json #10 click #10"_s,
                            u"c"_s};
    window.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(shown(), up + QStringList{u"Total"_s});
    window.sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(shown(), QStringList(up.rbegin(), up.rend()) + QStringList{u"Total"_s});
}

void TestRecords::totalStaysLast_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks"); // on the heading: one sorts up, two down
    QTest::addColumn<QStringList>("order");
    // Loads: "b" 3 (10 ms each), "A" 1 (900 ms), "c" 2 (50 ms).
    QTest::newRow("address, up") << 0 << 1 << QStringList{u"A"_s, u"b"_s, u"c"_s};
    QTest::newRow("address, down") << 0 << 2 << QStringList{u"c"_s, u"b"_s, u"A"_s};
    QTest::newRow("loads, up") << 1 << 1 << QStringList{u"A"_s, u"c"_s, u"b"_s};
    QTest::newRow("loads, down") << 1 << 2 << QStringList{u"b"_s, u"c"_s, u"A"_s};
    QTest::newRow("median, up") << 6 << 1 << QStringList{u"b"_s, u"c"_s, u"A"_s};
    QTest::newRow("median, down") << 6 << 2 << QStringList{u"A"_s, u"c"_s, u"b"_s};
}

// Whatever the column and the order a click on its heading chooses, the addresses are sorted
// (without regard to case) and the total row stays last, also when copied.
void TestRecords::totalStaysLast() {
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, order);
    Report report;
    FakeClipboard clipboard;
    StatisticsWindow window(report, clipboard);
    for (const auto& [address, ms] : {std::pair{u"b"_s, 10},
                                      {u"A"_s, 900},
                                      {u"b"_s, 10},
                                      {u"c"_s, 50},
                                      {u"b"_s, 10},
                                      {u"c"_s, 50}}) {
        report.add(record(address, LoadOutcome::ok, ms));
    }
    QVERIFY(input::showActive(&window));
    QHeaderView* header = window.table()->horizontalHeader();
    const QPoint heading(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                         header->height() / 2);
    for (int i = 0; i < clicks; ++i) {
        input::click(header->viewport(), heading);
    }
    QTableWidget* table = window.table();
    QStringList shown;
    for (int row = 0; row < table->rowCount(); ++row) {
        shown.append(table->item(row, 0)->text());
    }
    QCOMPARE(shown, order + QStringList{u"Total"_s});
    window.copy();
    QVERIFY(clipboard.text.trimmed().section(u'\n', -1).startsWith(u"Total\t"_s));
}

namespace {
// A table of one face of the run, by heading and then by address; "–" and empty cells are none.
using Cells = QMap<QString, QMap<QString, QString>>;

void addTable(Cells& cells, const QStringList& headings, const QList<QStringList>& rows) {
    for (const QStringList& row : rows) {
        for (qsizetype i = 1; i < headings.size() && i < row.size(); ++i) {
            // "Total" and "total" are the same row.
            cells[headings[i]][row[0].toLower()] = row[i];
        }
    }
}

// The tables of the HTML report (per address, and what visitors see): the figure of each cell.
Cells htmlCells(const QString& html) {
    static const QRegularExpression tables(u"<table>(.*?)</table>"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression headings(u"<th[^>]*>([^<]*)</th>"_s);
    static const QRegularExpression rows(u"<tr><td class=\"address\"[^>]*>(.*?)</tr>"_s);
    static const QRegularExpression cells(u"</td><td[^>]*>(.*?)(?=</td>)"_s);
    static const QRegularExpression value(u"<span class=\"value\">([^<]*)</span>"_s);
    Cells found;
    for (auto table = tables.globalMatch(html); table.hasNext();) {
        const QString text = table.next().captured(1);
        QStringList names;
        for (auto heading = headings.globalMatch(text); heading.hasNext();) {
            names.append(heading.next().captured(1));
        }
        QList<QStringList> lines;
        for (auto row = rows.globalMatch(text); row.hasNext();) {
            const QString line = u"<td>"_s + row.next().captured(1);
            QStringList fields = {line.section(u'>', 1).section(u'<', 0, 0)};
            for (auto cell = cells.globalMatch(line); cell.hasNext();) {
                const QString inside = cell.next().captured(1);
                const auto shown = value.match(inside);
                fields.append(shown.hasMatch() ? shown.captured(1) : inside);
            }
            lines.append(fields);
        }
        addTable(found, names, lines);
    }
    return found;
}

// A cell as a number, its unit left off; none where it shows none.
QString figureIn(const Cells& cells, const QString& heading, const QString& address) {
    QString text = cells.value(heading).value(address.toLower(), u"missing"_s).trimmed();
    if (text.isEmpty() || text == u"–"_s) {
        return u"none"_s;
    }
    text.remove(u" ms"_s);
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? QString::number(number, 'g', 12) : text;
}
} // namespace

void TestRecords::everyFaceShowsTheSameRow_data() {
    QTest::addColumn<QString>("report");    // the heading in the CSV (and text and JSON) report
    QTest::addColumn<QString>("window");    // in the statistics window; empty: it has none
    QTest::addColumn<QString>("html");      // in the HTML report's tables; empty: none
    QTest::addColumn<QString>("threshold"); // what a threshold measures of it; empty: none
    const auto row = [](const char* report, const char* window, const char* html,
                        const char* threshold) {
        QTest::newRow(report) << QString::fromUtf8(report) << QString::fromUtf8(window)
                              << QString::fromUtf8(html) << QString::fromUtf8(threshold);
    };
    row("loads", "Loads", "loads", "");
    row("ok", "OK", "ok", "");
    row("http_errors", "HTTP errors", "HTTP errors", "");
    row("failed", "Failed", "failed", "");
    row("cut_off", "Cut off", "cut off", "");
    row("median_ms", "Median ms", "median ms", "p50:ms");
    row("p75_ms", "p75 ms", "p75 ms", "p75:ms");
    row("p95_ms", "p95 ms", "p95 ms", "p95:ms");
    row("p99_ms", "", "p99 ms", "p99:ms");
    row("max_ms", "Max ms", "max ms", "max:ms");
    row("busy_loads", "", "busy loads", "");
    row("ttfb_p75_ms", "", "TTFB", "p75:ttfb_ms");
    row("fcp_p75_ms", "FCP p75", "FCP", "p75:fcp_ms");
    row("lcp_p75_ms", "LCP p75", "LCP", "p75:lcp_ms");
    row("cls_p75", "CLS p75", "CLS", "p75:cls");
    row("failed_requests", "Failed requests", "failed requests", "");
}

// The reports and the statistics window show each address's figures, and the total's, alike:
// the same count or statistic of the same figure under the same name.
void TestRecords::everyFaceShowsTheSameRow() {
    QFETCH(QString, report);
    QFETCH(QString, window);
    QFETCH(QString, html);
    QFETCH(QString, threshold);
    Report run;
    // Figures that differ from one another, whole (or to three decimals) so that every face
    // shows them as they are; an address whose loads were all cut off has none of them.
    for (int i = 1; i <= 60; ++i) {
        LoadRecord r = record(u"http://h/"_s + QString::number(i % 3),
                              i % 13 == 0   ? LoadOutcome::cutOff
                              : i % 11 == 0 ? LoadOutcome::failed
                              : i % 7 == 0  ? LoadOutcome::httpError
                                            : LoadOutcome::ok,
                              (i * 37) % 1000 + 5);
        r.startMs = 1'000'000 + i * 500;
        r.ttfbMs = 1000 + (i * 7) % 300;
        r.fcpMs = (i * 13) % 2000;
        r.lcpMs = (i * 17) % 3000 + 3;
        r.cls = (i % 50) / 1000.0;
        r.hostBusy = i % 4 == 0 ? 95 : 10;
        r.failedRequests = i % 5;
        run.add(r);
        if (i % 20 == 0) {
            LoadRecord cut = record(u"http://h/cut"_s, LoadOutcome::cutOff, 9000);
            cut.startMs = r.startMs + 1;
            run.add(cut);
        }
        // Every other load a step of a journey, of the same page: a row of each step.
        if (i % 2 == 0) {
            LoadRecord step = r;
            step.startMs = r.startMs + 2;
            step.ms += 11;
            step.journey = u"flow.json"_s;
            step.step = i % 3 + 1;
            step.stepLabel = QStringList{u"navigate http://h/"_s, u"click #go"_s,
                                         u"waitForElement .done"_s}[i % 3];
            step.journeySteps = 3;
            run.add(step);
        }
    }
    Cells csvCells;
    const QList<QStringList> lines = readCsv(run.render(u"csv"_s).toUtf8());
    addTable(csvCells, lines.first(), lines.mid(1));
    FakeClipboard clipboard;
    StatisticsWindow statistics(run, clipboard);
    Cells windowCells;
    QList<QStringList> shown;
    for (const QString& line : statistics.asText().split(u'\n', Qt::SkipEmptyParts)) {
        shown.append(line.split(u'\t'));
    }
    addTable(windowCells, shown.first(), shown.mid(1));
    const Cells htmlTables = htmlCells(run.render(u"html"_s));

    const QStringList addresses = {u"http://h/0"_s,
                                   u"http://h/1"_s,
                                   u"http://h/2"_s,
                                   u"http://h/cut"_s,
                                   u"flow.json #1 navigate http://h/"_s,
                                   u"flow.json #2 click #go"_s,
                                   u"flow.json #3 waitForElement .done"_s,
                                   u"total"_s};
    for (const QString& address : addresses) {
        const QString expected = figureIn(csvCells, report, address);
        QVERIFY2(expected != u"missing"_s, qPrintable(address));
        if (!window.isEmpty()) {
            QVERIFY2(figureIn(windowCells, window, address) == expected,
                     qPrintable(u"%1: %2 in the window, %3 in the CSV report"_s.arg(
                         address, figureIn(windowCells, window, address), expected)));
        }
        if (!html.isEmpty()) {
            QVERIFY2(figureIn(htmlTables, html, address) == expected,
                     qPrintable(u"%1: %2 in the HTML report, %3 in the CSV report"_s.arg(
                         address, figureIn(htmlTables, html, address), expected)));
        }
        if (!threshold.isEmpty()) {
            // A step's rule names the journey and the step's number.
            const QString scope = address == u"total"_s ? QString()
                                  : address.startsWith(u"flow.json #"_s)
                                      ? u"@flow.json#"_s + address.section(u'#', 1, 1).left(1)
                                      : u'@' + address;
            const QString rule = threshold + u"<1"_s + scope;
            const auto parsed = Threshold::parse(rule);
            QVERIFY(std::holds_alternative<Threshold>(parsed));
            const auto measured = evaluate(std::get<Threshold>(parsed), run.statistics()).measured;
            QCOMPARE(measured ? QString::number(*measured, 'g', 12) : u"none"_s, expected);
        }
    }
    // The row without figures is in every table, with none.
    QCOMPARE(figureIn(csvCells, u"median_ms"_s, u"http://h/cut"_s), u"none"_s);
}

QTEST_MAIN(TestRecords)
#include "tst_records.moc"
