// The figures a headless run serves at --metrics, read as a cluster reads them: scraped by
// Prometheus' own server (Debian's package), queried through its HTTP API while the run is up,
// and held against the run's results file and its report. Also: a run of several copies served
// from one address, and the addresses and ports a run refuses.
#include "httpfixture.h"
#include "metrics.h"
#include "programrun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString prometheusProgram = u"/usr/bin/prometheus"_s;

// A port on 127.0.0.1 free a moment ago.
quint16 freePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

// The body of a GET, or nothing when there was no answer 200 within the time.
std::optional<QByteArray> get(QNetworkAccessManager& network, const QUrl& url,
                              int timeoutMs = 3000) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = network.get(request);
    QElapsedTimer waited;
    waited.start();
    while (!reply->isFinished() && waited.elapsed() < timeoutMs + 1000) {
        QTest::qWait(20);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->abort();
    reply->deleteLater();
    return status == 200 ? std::optional<QByteArray>(body) : std::nullopt;
}

// The value and the time (s) of a query's single result; none while it has none.
struct Sample {
    double time = 0;
    double value = 0;
};
// At the moment `at` (s since the epoch), when one is given.
std::optional<Sample> query(QNetworkAccessManager& network, quint16 port, const QString& promql,
                            std::optional<double> at = std::nullopt) {
    QUrl url(u"http://127.0.0.1:%1/api/v1/query"_s.arg(port));
    QUrlQuery parameters;
    parameters.addQueryItem(u"query"_s, promql);
    if (at) {
        parameters.addQueryItem(u"time"_s, QString::number(*at, 'f', 3));
    }
    url.setQuery(parameters);
    const auto body = get(network, url);
    if (!body) {
        return std::nullopt;
    }
    const QJsonArray result = QJsonDocument::fromJson(*body)[u"data"_s][u"result"_s].toArray();
    if (result.size() != 1) {
        return std::nullopt;
    }
    const QJsonArray value = result[0][u"value"_s].toArray();
    bool number = false;
    const double read = value[1].toString().toDouble(&number);
    return number ? std::optional<Sample>(Sample{value[0].toDouble(), read}) : std::nullopt;
}

// The bucket of the served histograms a time falls in (the last is +Inf's).
qsizetype bucketOf(double ms) {
    const auto& bounds = MetricsRegistry::bucketsMs;
    return std::lower_bound(bounds.begin(), bounds.end(), ms) - bounds.begin();
}

// The value of one column of the report's total row.
std::optional<double> reportTotal(const QString& report, const QString& column) {
    QStringList header;
    for (const QString& line : report.split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.value(0) == u"address"_s) {
            header = words;
        } else if (words.value(0) == u"total"_s && header.contains(column)) {
            // The columns up to the times' are never empty: their places hold.
            bool number = false;
            const double value = words.value(header.indexOf(column)).toDouble(&number);
            return number ? std::optional<double>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The sum of one family's samples in an answer to a scrape.
double served(const QByteArray& text, const QByteArray& family) {
    double sum = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith(family + '{') || line.startsWith(family + ' ')) {
            sum += line.mid(line.lastIndexOf(' ') + 1).toDouble();
        }
    }
    return sum;
}

} // namespace

class TestMetricsServed : public QObject {
    Q_OBJECT
private slots:
    void init();
    void scrapedByPrometheus();
    void copiesServedFromOneAddress();
    void refused_data();
    void refused();

private:
    HttpFixture m_server;
    std::unique_ptr<ProgramFolder> m_dir;
    QNetworkAccessManager m_network;
};

void TestMetricsServed::init() {
    m_dir = std::make_unique<ProgramFolder>();
    QVERIFY(m_dir->ready());
    QVERIFY(m_server.listening());
}

// Two users for 20 s over pages answered after 0 to 600 ms, scraped each second. At about
// 15 s, while the run is up, Prometheus' count of loads is that of the results file at the
// moment of its scrape, give or take the loads of one second; after the run, its p95 of the
// load times falls in the bucket of the report's p95, or the next one.
void TestMetricsServed::scrapedByPrometheus() {
    if (!QFile::exists(prometheusProgram)) {
        QSKIP("Prometheus' server (Debian's package prometheus) is not installed");
    }
    const quint16 metricsPort = freePort();
    const quint16 prometheusPort = freePort();
    QVERIFY(metricsPort != 0 && prometheusPort != 0 && metricsPort != prometheusPort);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const QString config = data.filePath(u"prometheus.yml"_s);
    QFile configFile(config);
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write(u"global:\n  scrape_interval: 1s\n  evaluation_interval: 1s\n"
                     u"scrape_configs:\n  - job_name: vantrel\n    static_configs:\n"
                     u"      - targets: ['127.0.0.1:%1']\n"_s.arg(metricsPort)
                         .toUtf8());
    configFile.close();
    QProcess prometheus;
    prometheus.setProcessChannelMode(QProcess::MergedChannels);
    prometheus.start(prometheusProgram, {u"--config.file="_s + config,
                                         u"--storage.tsdb.path="_s + data.filePath(u"tsdb"_s),
                                         u"--web.listen-address=127.0.0.1:%1"_s.arg(prometheusPort),
                                         u"--log.level=warn"_s});
    QVERIFY(prometheus.waitForStarted(5000));
    const auto stopPrometheus = qScopeGuard([&prometheus] {
        prometheus.terminate();
        if (!prometheus.waitForFinished(10000)) {
            prometheus.kill();
            prometheus.waitForFinished(5000);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(
        get(m_network, QUrl(u"http://127.0.0.1:%1/-/ready"_s.arg(prometheusPort))).has_value(),
        30000);

    const QString list = m_dir->writeList(
        {m_server.page(u"A"_s), m_server.page(u"B"_s, u"eeeeee"_s, 100),
         m_server.page(u"C"_s, u"dddddd"_s, 250), m_server.page(u"D"_s, u"cccccc"_s, 600)});
    const QString results = m_dir->path(u"results.csv"_s);
    QProcess run;
    m_dir->start(run, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"20"_s, u"--users"_s,
                       u"2"_s, u"--results"_s, results, u"--metrics"_s,
                       u"127.0.0.1:%1"_s.arg(metricsPort)});
    QVERIFY(run.waitForStarted(5000));
    const auto stopRun = qScopeGuard([&run] {
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(5000);
        }
    });

    // The results file's lines as time goes, every 50 ms, against the wall clock.
    std::vector<std::pair<double, qsizetype>> lines; // seconds since the epoch, lines
    const auto follow = [&] {
        lines.emplace_back(static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000,
                           QFile::exists(results) ? resultRows(results).size() : 0);
    };
    // Once the run has made loads for 15 s (it counts from its first line).
    QElapsedTimer loading;
    QElapsedTimer waited;
    waited.start();
    while (run.state() != QProcess::NotRunning && waited.elapsed() < 60000 &&
           (!loading.isValid() || loading.elapsed() < 14000)) {
        follow();
        if (!loading.isValid() && lines.back().second > 0) {
            loading.start();
        }
        QTest::qWait(50);
    }
    QVERIFY2(run.state() == QProcess::Running, run.readAllStandardError().constData());
    // Both queries at one moment read the same scrape: its count, and when it was made.
    const double now = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000;
    const std::optional<Sample> counted =
        query(m_network, prometheusPort, u"sum(vantrel_loads_total)"_s, now);
    const std::optional<Sample> scraped =
        query(m_network, prometheusPort, u"timestamp(vantrel_load_ms_count)"_s, now);
    QVERIFY(counted);
    QVERIFY(scraped);
    const auto before = std::find_if(lines.rbegin(), lines.rend(), [&](const auto& look) {
        return look.first <= scraped->value;
    });
    QVERIFY(before != lines.rend());
    const double loadsOfASecond = 2; // two users, a load a second each
    qInfo() << "served" << counted->value << "lines then" << before->second;
    QVERIFY(counted->value > 10);
    QVERIFY2(std::abs(counted->value - static_cast<double>(before->second)) <= loadsOfASecond,
             qPrintable(u"served %1, written %2"_s.arg(counted->value).arg(before->second)));

    QVERIFY(finished(run, 40000));
    const QString report = QString::fromUtf8(run.readAllStandardOutput());
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    const auto p95 = query(
        m_network, prometheusPort,
        u"histogram_quantile(0.95, sum by (le) (last_over_time(vantrel_load_ms_bucket[1m])))"_s);
    QVERIFY(p95);
    const auto reported = reportTotal(report, u"p95_ms"_s);
    QVERIFY2(reported, qPrintable(report));
    qInfo() << "p95 served" << p95->value << "reported" << *reported;
    QVERIFY(*reported > 500); // the slowest page's loads are more than 5 % of them
    QVERIFY2(std::abs(bucketOf(p95->value) - bucketOf(*reported)) <= 1,
             qPrintable(u"served %1, reported %2"_s.arg(p95->value).arg(*reported)));
    // Every load the run made was served by its last scrape, but those of its last moments.
    const auto last =
        query(m_network, prometheusPort, u"sum(last_over_time(vantrel_loads_total[1m]))"_s);
    QVERIFY(last);
    const double total = static_cast<double>(resultRows(results).size());
    QVERIFY2(last->value <= total && last->value >= total - 2 * loadsOfASecond,
             qPrintable(u"served %1, written %2"_s.arg(last->value).arg(total)));
}

// A run of two copies, one user each: the parent serves at one address the loads of both,
// read from their files; the copies serve nothing of their own.
void TestMetricsServed::copiesServedFromOneAddress() {
    const quint16 port = freePort();
    QVERIFY(port != 0);
    const QString list = m_dir->writeList({m_server.page(u"A"_s), m_server.page(u"B"_s)});
    QProcess run;
    m_dir->start(run, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"12"_s, u"--copies"_s,
                       u"2"_s, u"--results"_s, m_dir->path(u"r.csv"_s), u"--metrics"_s,
                       u"localhost:%1"_s.arg(port)});
    QVERIFY(run.waitForStarted(5000));
    const auto stopRun = qScopeGuard([&run] {
        if (run.state() != QProcess::NotRunning) {
            run.kill();
            run.waitForFinished(5000);
        }
    });
    const QUrl url(u"http://127.0.0.1:%1/metrics"_s.arg(port));
    // Until both copies' loads show, while the run is up.
    QByteArray text;
    QElapsedTimer waited;
    waited.start();
    while (run.state() != QProcess::NotRunning && waited.elapsed() < 40000) {
        text = get(m_network, url).value_or(QByteArray());
        const qsizetype one = resultRows(m_dir->path(u"r-1.csv"_s)).size();
        const qsizetype two = resultRows(m_dir->path(u"r-2.csv"_s)).size();
        if (one >= 4 && two >= 4 && served(text, "vantrel_loads_total") >= 8) {
            break;
        }
        QTest::qWait(300);
    }
    QVERIFY2(served(text, "vantrel_loads_total") >= 8, text.constData());
    QCOMPARE(served(text, "vantrel_active_users"), 2.0);
    QCOMPARE(served(text, "vantrel_load_ms_count"), served(text, "vantrel_loads_total"));
    QVERIFY(finished(run, 40000));
    QCOMPARE(run.exitCode(), 0);
}

void TestMetricsServed::refused_data() {
    QTest::addColumn<QString>("address"); // %1: a port in use
    QTest::addColumn<QString>("problem");
    QTest::newRow("a name") << u"example.com:9464"_s << u"--metrics takes HOST:PORT"_s;
    QTest::newRow("no port") << u"127.0.0.1"_s << u"--metrics takes HOST:PORT"_s;
    QTest::newRow("port in use") << u"127.0.0.1:%1"_s << u"cannot serve the figures at"_s;
}

// One line and exit 2, before any load: no page asked for, no results line.
void TestMetricsServed::refused() {
    QFETCH(QString, address);
    QFETCH(QString, problem);
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    const QString list = m_dir->writeList({m_server.page(u"A"_s)});
    const int asked = m_server.requests();
    QProcess run;
    m_dir->start(run, {u"--headless"_s, u"--list"_s, list, u"--loads"_s, u"2"_s, u"--results"_s,
                       m_dir->path(u"r.csv"_s), u"--metrics"_s,
                       address.contains(u"%1"_s) ? address.arg(taken.serverPort()) : address});
    QVERIFY(finished(run, 30000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QCOMPARE(run.exitCode(), 2);
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(problem), qPrintable(err));
    QCOMPARE(m_server.requests(), asked);
    QVERIFY(resultRows(m_dir->path(u"r.csv"_s)).isEmpty());
}

QTEST_GUILESS_MAIN(TestMetricsServed)
#include "e2e_metrics.moc"
