// The load test on the real engine: the one-second clock steps through loopback pages and
// each finished load is counted, timed, captioned and drawn.
#include "browsercontrol.h"
#include "checkbox.h"
#include "e2emain.h"
#include "harness.h"
#include "httpfixture.h"
#include "picturebox.h"
#include "settingstable.h"
#include "webenginebrowser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestCycleEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cyclesInOrder();
    void countsTimesAndDraws();

private:
    void start(const QStringList& entries, const QString& delay);
    int barHeight(int column) const;

    HttpFixture m_server;
    std::unique_ptr<Harness> m_harness;
    WebEngineBrowser* m_browser = nullptr;
    QStringList m_loaded; // the page's name at each DownloadComplete
};

// The steps come every second or three: a load that takes longer is cut off by the next. The
// engine's first page in a process starts its helper processes, which on a machine with cold
// caches takes longer than that; it is made once here, outside the measured runs.
void TestCycleEndToEnd::initTestCase() {
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    page.load(QUrl(m_server.page(u"Warm"_s)));
    QVERIFY(loaded.wait(30000));
}

void TestCycleEndToEnd::init() {
    m_browser = new WebEngineBrowser;
    m_harness = std::make_unique<Harness>(m_browser);
    m_loaded.clear();
    connect(&m_harness->session(), &Session::downloadComplete, this,
            [this] { m_loaded.append(m_browser->browser().LocationName().value()); });
}

void TestCycleEndToEnd::cleanup() {
    m_harness.reset();
}

void TestCycleEndToEnd::start(const QStringList& entries, const QString& delay) {
    FrmBrowser& form = m_harness->form();
    QByteArray list;
    for (const QString& entry : entries) {
        list += entry.toUtf8() + "\r\n";
    }
    m_harness->writeFile(u"links.txt"_s, list);
    settings::write(*m_harness->store, settings::interval, delay);
    m_harness->program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    QCOMPARE(form.cboAddress->count(), entries.size());
    form.CycleUrls->setValue(1);
}

int TestCycleEndToEnd::barHeight(int column) const {
    const QImage image = m_harness->form().LoadGraph->picture();
    int height = 0;
    for (int y = image.height() - 1; y >= 0 && image.pixelColor(column, y) != Qt::black; --y) {
        ++height;
    }
    return height;
}

// Delay 1: one page a second, from the second entry on.
void TestCycleEndToEnd::cyclesInOrder() {
    start({m_server.page(u"A"_s), m_server.page(u"B"_s), m_server.page(u"C"_s)}, u"1"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_loaded.size() >= 4, 20000);
    QCOMPARE(m_loaded.mid(0, 4), QStringList({u"B"_s, u"C"_s, u"A"_s, u"B"_s}));
    QCOMPARE(m_harness->form().cboAddress->count(), 3); // every page was in the list
}

void TestCycleEndToEnd::countsTimesAndDraws() {
    const QString target = m_server.page(u"Target"_s);
    QUrl redirect(m_server.url(u"/redirect"_s));
    redirect.setQuery(u"to="_s + QString::fromLatin1(QUrl::toPercentEncoding(target)));
    start({redirect.toString(QUrl::FullyEncoded), m_server.page(u"Fast"_s),
           m_server.page(u"Slow"_s, u"ffffff"_s, 2200)},
          u"3"_s);
    FrmBrowser& form = m_harness->form();

    QTRY_COMPARE_WITH_TIMEOUT(m_loaded.size(), 1, 10000);
    QCOMPARE(m_loaded.last(), u"Fast"_s);
    QCOMPARE(form.HitCount->text(), u"1"_s);
    QCOMPARE(form.LoadTime->text(), u"0"_s);
    QTRY_COMPARE(form.caption(), u"Fast - 0 second load"_s);

    QTRY_COMPARE_WITH_TIMEOUT(m_loaded.size(), 2, 10000);
    QCOMPARE(m_loaded.last(), u"Slow"_s);
    const int slow = form.LoadTime->text().toInt();
    QVERIFY2(slow == 2 || slow == 3, qPrintable(form.LoadTime->text()));
    QTRY_COMPARE(form.caption(), u"Slow - %1 second load"_s.arg(slow));

    QTRY_COMPARE_WITH_TIMEOUT(m_loaded.size(), 3, 10000);
    QCOMPARE(m_loaded.last(), u"Target"_s);
    QCOMPARE(form.HitCount->text(), u"3"_s);
    // The redirect's target was not in the list: it joined at the top.
    QCOMPARE(form.cboAddress->count(), 4);
    QCOMPARE(form.cboAddress->itemText(0), target);

    QCOMPARE(barHeight(0), 2);
    QCOMPARE(barHeight(1), 2 * slow);
    QCOMPARE(barHeight(2), 2);
    QCOMPARE(form.state.graphColumn, 3);
}

VT_E2E_MAIN(TestCycleEndToEnd)
#include "e2e_cycle.moc"
