// The figures a run serves for Prometheus: the exposition text of a few results lines, the
// addresses --metrics takes, and the responder that answers a scrape.
#include "metrics.h"
#include "metricsserver.h"

#include <QTcpSocket>
#include <QTextStream>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a record holding only the fields these tests read. TTFB, LCP and host busy default to not
// measured, so each row names just the figures it checks.
LoadRecord load(const QString& address, LoadOutcome outcome, qint64 ms,
                std::optional<double> ttfb = std::nullopt, std::optional<double> lcp = std::nullopt,
                std::optional<double> hostBusy = std::nullopt) {
    LoadRecord record;
    record.address = address;
    record.outcome = outcome;
    record.ms = ms;
    record.ttfbMs = ttfb;
    record.lcpMs = lcp;
    record.hostBusy = hostBusy;
    return record;
}

// Most rows use this one address, and their expected lines take it through arg(), so changing it
// changes the records and the expectations alike.
const QString site = u"http://127.0.0.1/"_s;

// The answer of a server on 127.0.0.1 to the raw request, read to the connection's close.
QByteArray ask(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000)) {
        return {};
    }
    socket.write(request);
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (socket.state() != QAbstractSocket::UnconnectedState && waited.elapsed() < 5000) {
        // The server under test lives in this same thread, so it accepts and replies only while
        // events are processed here. The 20 ms slices keep the loop turning instead of blocking
        // for the whole bound.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        socket.waitForReadyRead(20);
        answer += socket.readAll();
    }
    // Bytes that arrived between the last read and the close would otherwise be lost.
    return answer + socket.readAll();
}

} // namespace

// Each _data slot supplies rows to the slot of the same name, which runs once per row.
class TestMetrics : public QObject {
    Q_OBJECT
private slots:
    void exposition_data();
    void exposition();
    void everySeriesIsTyped();
    void addressesBeyondTheBoundCountTogether();
    void addresses_data();
    void addresses();
    void responder_data();
    void responder();
    void waitingConnectionIsAnswered();
    void portInUseIsRefused();
};

// Each row feeds its records into a fresh registry and names whole lines the text must or must not
// hold. In the cumulative row, for example, the sum is 50 + 51 + 1000 + 25000 = 26101, and only
// the 25000 lies past the 20000 bound, so it shows in +Inf alone, which therefore reads 4.
void TestMetrics::exposition_data() {
    QTest::addColumn<QList<LoadRecord>>("records");
    QTest::addColumn<QStringList>("present"); // whole lines the answer holds
    QTest::addColumn<QStringList>("absent");  // whole lines it must not hold

    // An empty registry still prints every histogram and gauge with zero values. A scrape before
    // the first load therefore sees each series rather than an empty answer.
    QTest::newRow("nothing yet") << QList<LoadRecord>{}
                                 << QStringList{u"vantrel_load_ms_bucket{le=\"50\"} 0"_s,
                                                u"vantrel_load_ms_bucket{le=\"+Inf\"} 0"_s,
                                                u"vantrel_load_ms_sum 0"_s,
                                                u"vantrel_load_ms_count 0"_s,
                                                u"vantrel_active_users 0"_s,
                                                u"vantrel_rate 0"_s,
                                                u"vantrel_dropped_starts_total 0"_s,
                                                u"vantrel_host_busy_ratio 0"_s}
                                 << QStringList{};
    // In the label value, a backslash becomes \\, a double quote becomes \", and a newline becomes
    // the two characters \n. The raw address a\b"c<newline>d therefore appears as a\\b\"c\nd.
    QTest::newRow("label escaping")
        << QList<LoadRecord>{load(u"http://h/a\\b\"c\nd"_s, LoadOutcome::ok, 10)}
        << QStringList{u"vantrel_loads_total{address=\"http://h/a\\\\b\\\"c\\nd\",outcome=\"ok\"} 1"_s}
        << QStringList{};
    // Once an address is seen, all four outcomes get a line, with zero for those never seen. Here
    // the two http-error loads give 2, the one failed load gives 1, and ok and cut-off give 0.
    QTest::newRow("every outcome of a seen address, from 0")
        << QList<LoadRecord>{load(site, LoadOutcome::httpError, 10),
                             load(site, LoadOutcome::httpError, 10),
                             load(site, LoadOutcome::failed, 10)}
        << QStringList{u"vantrel_loads_total{address=\"%1\",outcome=\"ok\"} 0"_s.arg(site),
                       u"vantrel_loads_total{address=\"%1\",outcome=\"http-error\"} 2"_s.arg(site),
                       u"vantrel_loads_total{address=\"%1\",outcome=\"failed\"} 1"_s.arg(site),
                       u"vantrel_loads_total{address=\"%1\",outcome=\"cut-off\"} 0"_s.arg(site)}
        << QStringList{};
    // A bound holds its own value; a time past the last bound counts in +Inf alone.
    QTest::newRow("buckets are cumulative")
        << QList<LoadRecord>{load(site, LoadOutcome::ok, 50), load(site, LoadOutcome::ok, 51),
                             load(site, LoadOutcome::ok, 1000), load(site, LoadOutcome::ok, 25000)}
        << QStringList{u"vantrel_load_ms_bucket{le=\"50\"} 1"_s,
                       u"vantrel_load_ms_bucket{le=\"100\"} 2"_s,
                       u"vantrel_load_ms_bucket{le=\"750\"} 2"_s,
                       u"vantrel_load_ms_bucket{le=\"1000\"} 3"_s,
                       u"vantrel_load_ms_bucket{le=\"20000\"} 3"_s,
                       u"vantrel_load_ms_bucket{le=\"+Inf\"} 4"_s,
                       u"vantrel_load_ms_sum 26101"_s,
                       u"vantrel_load_ms_count 4"_s}
        << QStringList{};
    // A cut-off load is counted, but has no time, as in the report; TTFB and LCP count where
    // they were measured.
    QTest::newRow("cut-off and figures not measured")
        << QList<LoadRecord>{load(site, LoadOutcome::cutOff, 30000, 120.5),
                             load(site, LoadOutcome::ok, 400, std::nullopt, 2500.25)}
        << QStringList{u"vantrel_loads_total{address=\"%1\",outcome=\"cut-off\"} 1"_s.arg(site),
                       u"vantrel_load_ms_count 1"_s,
                       u"vantrel_load_ms_sum 400"_s,
                       u"vantrel_ttfb_ms_bucket{le=\"100\"} 0"_s,
                       u"vantrel_ttfb_ms_bucket{le=\"200\"} 1"_s,
                       u"vantrel_ttfb_ms_sum 120.5"_s,
                       u"vantrel_ttfb_ms_count 1"_s,
                       u"vantrel_lcp_ms_bucket{le=\"2000\"} 0"_s,
                       u"vantrel_lcp_ms_bucket{le=\"3000\"} 1"_s,
                       u"vantrel_lcp_ms_sum 2500.25"_s,
                       u"vantrel_lcp_ms_count 1"_s}
        << QStringList{u"vantrel_load_ms_bucket{le=\"+Inf\"} 2"_s};
    // The gauge holds the latest value measured: 40, then 25. The third record, with none
    // measured, leaves 25 in place, and 25 shows as 0.25.
    QTest::newRow("host busy: the latest measured, as a ratio")
        << QList<LoadRecord>{load(site, LoadOutcome::ok, 10, {}, {}, 40),
                             load(site, LoadOutcome::ok, 10, {}, {}, 25),
                             load(site, LoadOutcome::ok, 10)}
        << QStringList{u"vantrel_host_busy_ratio 0.25"_s} << QStringList{};
}

void TestMetrics::exposition() {
    QFETCH(QList<LoadRecord>, records);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    // A new registry for each row keeps counts from one row out of the next.
    MetricsRegistry registry;
    for (const LoadRecord& record : records) {
        registry.add(record);
    }
    const QByteArray text = registry.exposition();
    // The exposition must close its last line with a newline. Splitting on it below then leaves
    // one trailing empty entry, which is harmless.
    QVERIFY(text.endsWith('\n'));
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (const QString& line : present) {
        // Lines are compared whole, so a line such as le="50"} 10 cannot pass for le="50"} 1.
        QVERIFY2(lines.contains(line), qPrintable(u"missing: "_s + line));
    }
    for (const QString& line : absent) {
        QVERIFY2(!lines.contains(line), qPrintable(u"present: "_s + line));
    }
}

// Every series comes under its own HELP and TYPE, a counter's name ends in _total, and the
// figures the run sets besides the lines show as they were set.
void TestMetrics::everySeriesIsTyped() {
    MetricsRegistry registry;
    registry.add(load(site, LoadOutcome::ok, 10));
    registry.setActiveUsers(3);
    registry.setUnwritten(7);
    registry.setRate(2.5);
    registry.addDropped();
    // Called with no argument, addDropped adds one, so together with the 4 the counter reads 5.
    registry.addDropped(4);
    const QStringList lines = QString::fromUtf8(registry.exposition()).split(u'\n');
    QVERIFY(lines.contains(u"vantrel_active_users 3"_s));
    QVERIFY(lines.contains(u"vantrel_lines_unwritten_total 7"_s));
    QVERIFY(lines.contains(u"vantrel_rate 2.5"_s));
    QVERIFY(lines.contains(u"vantrel_dropped_starts_total 5"_s));
    // Family and type carry over from the latest HELP and TYPE lines to the samples below them. A
    // sample printed before any HELP has an empty family and fails the name check.
    QString family;
    QString type;
    // A sample line is a lowercase name with underscores, an optional label block, one space, and
    // a value made of digits, sign, dot, e or Inf.
    static const QRegularExpression sample(u"^([a-z_]+)(\\{[^}]*\\})? [-+0-9.eInf]+$"_s);
    for (const QString& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith(u"# HELP "_s)) {
            family = line.section(u' ', 2, 2);
            continue;
        }
        if (line.startsWith(u"# TYPE "_s)) {
            // TYPE must name the same family as the HELP directly before it, so each series needs
            // HELP first, then TYPE, then its samples.
            QCOMPARE(line.section(u' ', 2, 2), family);
            type = line.section(u' ', 3, 3);
            QVERIFY2(type != u"counter"_s || family.endsWith(u"_total"_s), qPrintable(line));
            continue;
        }
        const QRegularExpressionMatch match = sample.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        // Histogram samples carry the _bucket, _sum or _count suffix on the family name; samples
        // of every other type use the bare family name.
        const QStringList names =
            type == u"histogram"_s
                ? QStringList{family + u"_bucket"_s, family + u"_sum"_s, family + u"_count"_s}
                : QStringList{family};
        QVERIFY2(names.contains(match.captured(1)), qPrintable(line));
    }
}

// The first maxAddresses distinct addresses keep their own label. The five after them share the
// label (other), which bounds the number of series a run can create.
void TestMetrics::addressesBeyondTheBoundCountTogether() {
    MetricsRegistry registry;
    const auto address = [](std::size_t i) { return u"http://h/%1"_s.arg(i); };
    for (std::size_t i = 0; i < MetricsRegistry::maxAddresses + 5; ++i) {
        registry.add(load(address(i), LoadOutcome::ok, 10));
    }
    // A return to an address that already has a label still counts under that label, so address 0
    // reaches 2 and is not lumped in with the others.
    registry.add(load(address(0), LoadOutcome::ok, 10)); // one seen before still counts apart
    const QStringList lines = QString::fromUtf8(registry.exposition()).split(u'\n');
    QVERIFY(
        lines.contains(u"vantrel_loads_total{address=\"%1\",outcome=\"ok\"} 2"_s.arg(address(0))));
    QVERIFY(lines.contains(u"vantrel_loads_total{address=\"(other)\",outcome=\"ok\"} 5"_s));
    // Index maxAddresses is the first address past the bound, so it must have no line of its own.
    QVERIFY(!lines.contains(u"vantrel_loads_total{address=\"%1\",outcome=\"ok\"} 1"_s.arg(
        address(MetricsRegistry::maxAddresses))));
    // The load histogram counts every load, lumped or not: maxAddresses + 5 + 1.
    QVERIFY(lines.contains(u"vantrel_load_ms_count %1"_s.arg(MetricsRegistry::maxAddresses + 6)));
}

void TestMetrics::addresses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");

    QTest::newRow("IPv4 loopback") << u"127.0.0.1:9464"_s << u"127.0.0.1"_s << 9464;
    QTest::newRow("every IPv4 address") << u"0.0.0.0:9464"_s << u"0.0.0.0"_s << 9464;
    QTest::newRow("IPv6 loopback") << u"[::1]:9464"_s << u"::1"_s << 9464;
    QTest::newRow("every IPv6 address") << u"[::]:1"_s << u"::"_s << 1;
    QTest::newRow("localhost is IPv4's loopback")
        << u"localhost:65535"_s << u"127.0.0.1"_s << 65535;
    QTest::newRow("a pod's address") << u"10.1.2.3:9464"_s << u"10.1.2.3"_s << 9464;
    QTest::newRow("no port") << u"127.0.0.1"_s << QString() << 0;
    QTest::newRow("port alone") << u"9464"_s << QString() << 0;
    QTest::newRow("empty port") << u"127.0.0.1:"_s << QString() << 0;
    QTest::newRow("no host") << u":9464"_s << QString() << 0;
    QTest::newRow("port 0") << u"127.0.0.1:0"_s << QString() << 0;
    QTest::newRow("port too large") << u"127.0.0.1:65536"_s << QString() << 0;
    QTest::newRow("port not a number") << u"127.0.0.1:http"_s << QString() << 0;
    QTest::newRow("negative port") << u"127.0.0.1:-1"_s << QString() << 0;
    QTest::newRow("IPv6 without brackets") << u"::1:9464"_s << QString() << 0;
    QTest::newRow("IPv4 in brackets") << u"[127.0.0.1]:9464"_s << QString() << 0;
    QTest::newRow("empty brackets") << u"[]:9464"_s << QString() << 0;
    QTest::newRow("a name to look up") << u"example.com:9464"_s << QString() << 0;
    QTest::newRow("IPv4 short form") << u"127.1:9464"_s << QString() << 0;
    QTest::newRow("IPv4 out of range") << u"256.0.0.1:9464"_s << QString() << 0;
    QTest::newRow("a scheme") << u"http://127.0.0.1:9464"_s << QString() << 0;
    QTest::newRow("a path") << u"127.0.0.1:9464/metrics"_s << QString() << 0;
    QTest::newRow("blank inside") << u"127.0.0.1: 9464"_s << QString() << 0;
}

void TestMetrics::addresses() {
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    // The result holds either a MetricsAddress or the refusal text, never both.
    const auto parsed = parseMetricsAddress(text);
    if (host.isEmpty()) {
        const QString* reason = std::get_if<QString>(&parsed);
        QVERIFY2(reason, "accepted");
        // The refusal opens with the usage, quotes the text it was given and fits on one line.
        QVERIFY(reason->startsWith(u"--metrics takes HOST:PORT"_s));
        QVERIFY(reason->contains(text));
        QVERIFY(!reason->contains(u'\n'));
        return;
    }
    const MetricsAddress* address = std::get_if<MetricsAddress>(&parsed);
    if (!address) {
        // A wrongly refused row fails with the parser's own reason, so the cause shows in the test
        // log.
        QFAIL(qPrintable(std::get<QString>(parsed)));
    }
    QCOMPARE(address->host.toString(), host);
    QCOMPARE(static_cast<int>(address->port), port);
}

// statusLine is the first line of the answer without its CRLF. figures says whether the server's
// callback should run.
void TestMetrics::responder_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<bool>("figures");

    // Only the exact path /metrics is served, and a query after it is ignored. An HTTP/1.0 request
    // is still answered with an HTTP/1.1 status line.
    QTest::newRow("the figures") << "GET /metrics HTTP/1.1\r\nHost: x\r\n\r\n"_ba
                                 << "HTTP/1.1 200 OK"_ba << true;
    QTest::newRow("with a query") << "GET /metrics?x=1 HTTP/1.0\r\n\r\n"_ba
                                  << "HTTP/1.1 200 OK"_ba << true;
    QTest::newRow("another path") << "GET /metricsx HTTP/1.1\r\n\r\n"_ba
                                  << "HTTP/1.1 404 Not Found"_ba << false;
    QTest::newRow("the root") << "GET / HTTP/1.1\r\n\r\n"_ba
                              << "HTTP/1.1 404 Not Found"_ba << false;
    QTest::newRow("another method") << "POST /metrics HTTP/1.1\r\n\r\n"_ba
                                    << "HTTP/1.1 405 Method Not Allowed"_ba << false;
    QTest::newRow("not HTTP") << "hello there\r\n\r\n"_ba
                              << "HTTP/1.1 400 Bad Request"_ba << false;
    // The head reaches maxRequestBytes with no blank line to end it. The server answers 431
    // without waiting for the rest.
    QTest::newRow("a head past the bound")
        << "GET /metrics HTTP/1.1\r\nX: "_ba + QByteArray(MetricsServer::maxRequestBytes, 'a')
        << "HTTP/1.1 431 Request Header Fields Too Large"_ba << false;
}

// Each answer closes its connection (`ask` reads to the close, in bounded time).
void TestMetrics::responder() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(bool, figures);
    // Port 0 lets the system choose a free port, which is read back through server.port().
    MetricsAddress any{QHostAddress(QHostAddress::LocalHost), 0};
    MetricsRegistry registry;
    registry.add(load(site, LoadOutcome::ok, 10));
    int scrapes = 0;
    // The callback counts its calls, which shows the figures are built only for a 200 answer and
    // not for refusals.
    MetricsServer server([&] {
        ++scrapes;
        return registry.exposition();
    });
    QString reason;
    QVERIFY2(server.listen(any, &reason), qPrintable(reason));
    const QByteArray answer = ask(server.port(), request);
    QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.left(200).constData());
    QVERIFY(answer.contains("\r\nConnection: close\r\n"));
    const QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
    // Content-Length must match the bytes that actually follow the blank line.
    QVERIFY(answer.contains("\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n"));
    QCOMPARE(scrapes, figures ? 1 : 0);
    if (figures) {
        // Nothing changes the registry between the scrape and this call, so the two texts must be
        // equal.
        QCOMPARE(body, registry.exposition());
        QVERIFY(answer.contains("\r\nContent-Type: text/plain; version=0.0.4"));
    }
}

// With every place taken by connections that say nothing, a scrape waits; once they close, it
// is let in and answered, though it said its request while it waited.
void TestMetrics::waitingConnectionIsAnswered() {
    // The fixed body lets the end of the answer be compared exactly.
    MetricsServer server([] { return "figures\n"_ba; });
    QString reason;
    QVERIFY2(server.listen({QHostAddress(QHostAddress::LocalHost), 0}, &reason),
             qPrintable(reason));
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    // Connections that send nothing fill every place the server allows.
    for (int i = 0; i < MetricsServer::maxConnections; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(silent.back()->waitForConnected(2000));
    }
    QTcpSocket scrape;
    scrape.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(scrape.waitForConnected(2000));
    scrape.write("GET /metrics HTTP/1.1\r\n\r\n");
    QTest::qWait(300);
    // After 300 ms, while every place is still taken, not one byte of an answer may have reached
    // the waiting scrape.
    QCOMPARE(scrape.bytesAvailable(), 0);
    for (auto& socket : silent) {
        // Closing the silent connections frees places for the waiting one.
        socket->disconnectFromHost();
    }
    // The first wait is for any sign of life; the second makes sure the server closed the
    // connection, so readAll gets the whole answer.
    QTRY_VERIFY_WITH_TIMEOUT(
        scrape.bytesAvailable() > 0 || scrape.state() == QAbstractSocket::UnconnectedState, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(scrape.state() == QAbstractSocket::UnconnectedState, 3000);
    const QByteArray answer = scrape.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.endsWith("\r\n\r\nfigures\n"));
}

void TestMetrics::portInUseIsRefused() {
    // Listening on a port the system chooses holds that port, so serving the figures at the same
    // address must fail.
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    QString out;
    QTextStream err(&out);
    const MetricsAddress address{QHostAddress(QHostAddress::LocalHost), taken.serverPort()};
    // A failed serve returns false and writes the reason to err as a single line with the fixed
    // prefix.
    QVERIFY(!RunMetrics::serve(address, err));
    err.flush();
    QVERIFY(out.startsWith(
        u"vantrel: cannot serve the figures at 127.0.0.1:%1: "_s.arg(taken.serverPort())));
    QCOMPARE(out.count(u'\n'), 1);
    // With no address given, serve returns false.
    QVERIFY(!RunMetrics::serve(std::nullopt, err)); // nothing asked: nothing served
}

// The tests run under a QCoreApplication with no GUI, whose event loop the sockets need.
QTEST_GUILESS_MAIN(TestMetrics)
#include "tst_metrics.moc"
