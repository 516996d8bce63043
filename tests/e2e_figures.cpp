// What a page shows a visitor, measured by the page itself in the program's own JavaScript
// world, checked against pages whose figures are known, and the HTML report opened in the
// engine itself: it needs nothing from outside, and its charts hold one mark per load.
#include "e2emain.h"
#include "httpfixture.h"
#include "loadrecord.h"
#include "programrun.h"
#include "report.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const qsizetype fcp = LoadRecord::columns().indexOf(u"fcp_ms"_s);
const qsizetype lcp = LoadRecord::columns().indexOf(u"lcp_ms"_s);
const qsizetype cls = LoadRecord::columns().indexOf(u"cls"_s);
const qsizetype requests = LoadRecord::columns().indexOf(u"requests"_s);
const qsizetype failedRequests = LoadRecord::columns().indexOf(u"failed_requests"_s);
const qsizetype resourceBytes = LoadRecord::columns().indexOf(u"resource_bytes"_s);

// Notes every request the engine makes.
class Requests final : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        seen.append(info.requestUrl());
    }
    QList<QUrl> seen;
};
} // namespace

class TestFigures : public QObject {
    Q_OBJECT
private slots:
    void pagesWithKnownFigures();
    void htmlReportNeedsNothingFromOutside();
};

// Each fixture page once, in a run without a window. (The cycle starts at the second entry:
// the first is the run's last load.)
void TestFigures::pagesWithKnownFigures() {
    HttpFixture server;
    ProgramFolder folder;
    QVERIFY(folder.ready());
    const quint16 closed = HttpFixture::closedPort();
    const QStringList pages = {server.url(u"/resources?closed=%1"_s.arg(closed)),
                               server.url(u"/lcp?hold=800"_s), server.url(u"/shift"_s),
                               server.url(u"/lcplate"_s), server.url(u"/shiftlate"_s)};
    QProcess program;
    const QString results = folder.path(u"r.csv"_s);
    folder.start(program, {u"--headless"_s, u"--list"_s, folder.writeList(pages), u"--delay"_s,
                           u"2"_s, u"--loads"_s, u"5"_s, u"--results"_s, results});
    QVERIFY(finished(program, 60000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    const QList<QStringList> rows = resultRows(results);
    QCOMPARE(rows.size(), 5);
    QHash<QString, QStringList> byAddress;
    for (const QStringList& row : rows) {
        QCOMPARE(row[2], u"ok"_s);
        byAddress.insert(row[1], row);
    }

    // The largest paint is the image that arrived 800 ms in; the text painted long before.
    const QStringList largest = byAddress.value(pages[1]);
    qInfo() << "lcp page: fcp" << largest[fcp] << "lcp" << largest[lcp];
    QVERIFY2(largest[lcp].toDouble() >= 800, qPrintable(largest.join(u',')));
    QVERIFY2(!largest[fcp].isEmpty() && largest[fcp].toDouble() < 800,
             qPrintable(largest.join(u',')));

    // A 200 px block pushed down 100 px in a 1024 x 768 view: the shift's region is the
    // block's old and new places, 300 px of the view's 768 in height, moved 100 px of the
    // view's larger side: 300 / 768 * 100 / 1024.
    const QStringList shift = byAddress.value(pages[2]);
    qInfo() << "shift page: cls" << shift[cls];
    QVERIFY2(std::abs(shift[cls].toDouble() - 300.0 / 768 * 100 / 1024) < 0.005,
             qPrintable(shift.join(u',')));
    QCOMPARE(byAddress.value(pages[1])[cls], u"0.000"_s);

    // Content that comes after the load event counts until the page is left (the next step, 2 s
    // on): the heading inserted 600 ms after the load is the largest paint, and the block
    // pushed down 300 ms after it shifts as the block of /shift does.
    const QStringList lateHeading = byAddress.value(pages[3]);
    qInfo() << "late heading: lcp" << lateHeading[lcp];
    QVERIFY2(lateHeading[lcp].toDouble() >= 600, qPrintable(lateHeading.join(u',')));
    const QStringList lateShift = byAddress.value(pages[4]);
    qInfo() << "late shift: cls" << lateShift[cls];
    QVERIFY2(std::abs(lateShift[cls].toDouble() - 300.0 / 768 * 100 / 1024) < 0.005,
             qPrintable(lateShift.join(u',')));

    // Three resources: a stylesheet, an image answered with 404, and one from a closed port.
    // The engine lists all three (the refused one too), and both images fail.
    const QStringList resources = byAddress.value(pages[0]);
    qInfo() << "resources page: requests" << resources[requests] << "failed"
            << resources[failedRequests] << "bytes" << resources[resourceBytes];
    QCOMPARE(resources[failedRequests], u"2"_s);
    QCOMPARE(resources[requests], u"4"_s);
    QVERIFY(resources[resourceBytes].toInt() > 0);
    QCOMPARE(server.targets().count(u"/style.css"_s), 1);
    QCOMPARE(server.targets().count(u"/missing"_s), 1);
}

// The HTML report of a run, opened in the engine: every request it makes is for the file
// itself, and its charts draw one mark for each load.
void TestFigures::htmlReportNeedsNothingFromOutside() {
    Report report;
    const qint64 start = 1'765'000'000'000;
    for (int i = 0; i < 25; ++i) {
        LoadRecord record;
        record.startMs = start + i * 1000;
        record.address = u"http://h/%1"_s.arg(i % 3);
        record.outcome = i % 7 == 0   ? LoadOutcome::cutOff
                         : i % 5 == 0 ? LoadOutcome::httpError
                                      : LoadOutcome::ok;
        record.ms = 100 + 37 * i;
        record.hostBusy = i % 4 == 0 ? 95.0 : 20.0;
        record.lcpMs = 900 + 100 * i;
        record.fcpMs = 300;
        record.cls = 0.02 * (i % 3);
        report.add(record);
    }
    const auto threshold = Threshold::parse(u"p95:lcp_ms<2500"_s);
    report.setThresholds({std::get<Threshold>(threshold)});
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.html"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(report.render(u"html"_s).toUtf8());
    file.close();

    Requests seen;
    QWebEngineProfile profile;
    profile.setUrlRequestInterceptor(&seen);
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl::fromLocalFile(path));
    QVERIFY(loaded.wait(15000));
    QVERIFY(loaded.at(0).at(0).toBool());
    const auto ask = [&page](const QString& script) {
        QVariant answer;
        QEventLoop wait;
        page.runJavaScript(script, [&](const QVariant& value) {
            answer = value;
            wait.quit();
        });
        wait.exec();
        return answer;
    };
    QCOMPARE(ask(u"document.title"_s).toString(), u"VanTrel report"_s);
    QCOMPARE(ask(u"document.querySelectorAll('circle.load').length"_s).toInt(), 25);
    QCOMPARE(ask(u"document.querySelectorAll('svg').length > 3"_s).toBool(), true);
    QCOMPARE(ask(u"document.querySelectorAll('rect.busy').length > 0"_s).toBool(), true);
    QCOMPARE(ask(u"document.querySelectorAll('script, link, img, iframe').length"_s).toInt(), 0);
    QVERIFY(ask(u"document.body.innerText"_s).toString().contains(u"failed"_s)); // the threshold
    QCOMPARE(seen.seen, QList<QUrl>{QUrl::fromLocalFile(path)});
}

VT_E2E_MAIN(TestFigures)
#include "e2e_figures.moc"
