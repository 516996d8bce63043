// The browser control on the real engine, against pages served on 127.0.0.1.
#include "e2emain.h"
#include "enginepage.h"
#include "harness.h"
#include "httpfixture.h"
#include "webenginebrowser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Drives a real form's address box through the harness and checks, in arrival order, the browser's
// NavigateComplete2 and the session's downloadComplete.
class TestBrowser : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enterLoadsThePage();
    void busyWhileLoading();
    void loadsThatFailStillEnd_data();
    void loadsThatFailStillEnd();
    void emptyTextLoadsNothing();
    void untitledPageIsNamedByItsAddress();

private:
    void enter(const QString& address);

    HttpFixture m_server;
    std::unique_ptr<Harness> m_harness;
    WebEngineBrowser* m_browser = nullptr;
    // Event names seen since the last init, in the order they arrived.
    QStringList m_events;
};

void TestBrowser::init() {
    // Each test starts with a listening server, a fresh browser and harness, and the form shown
    // and exposed, waiting up to 30 seconds.
    QVERIFY(m_server.listening());
    m_browser = new WebEngineBrowser;
    m_harness = std::make_unique<Harness>(m_browser);
    m_harness->form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_harness->form(), 30000));
    // Cleared before connecting, so only this test's events are counted.
    m_events.clear();
    connect(&m_browser->browser(), &Browser::NavigateComplete2, this,
            [this] { m_events.append(u"NavigateComplete2"_s); });
    connect(&m_harness->session(), &Session::downloadComplete, this,
            [this] { m_events.append(u"DownloadComplete"_s); });
}

void TestBrowser::cleanup() {
    // Only the harness is dropped; the next init makes a new browser.
    m_harness.reset();
}

void TestBrowser::enter(const QString& address) {
    QLineEdit* box = m_harness->form().cboAddress->lineEdit();
    box->setText(address);
    QTest::keyClick(box, Qt::Key_Return);
}

void TestBrowser::enterLoadsThePage() {
    enter(m_server.page(u"First page"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"DownloadComplete"_s), 15000);
    // Exactly these two events, navigation first, nothing else.
    QCOMPARE(m_events, QStringList({u"NavigateComplete2"_s, u"DownloadComplete"_s}));
    QCOMPARE(m_browser->browser().LocationName().value(), u"First page"_s);
    QCOMPARE(m_browser->browser().LocationURL().value(), m_server.page(u"First page"_s));
}

void TestBrowser::busyWhileLoading() {
    enter(m_server.page(u"Slow"_s, u"00ff00"_s, 1500));
    // Busy right after Return and still 700 ms later, with no event yet, then idle after its
    // DownloadComplete.
    QVERIFY(m_browser->browser().Busy());
    QTest::qWait(700);
    QVERIFY(m_browser->browser().Busy());
    QVERIFY2(m_events.isEmpty(), qPrintable(m_events.join(u" "_s)));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"DownloadComplete"_s), 15000);
    QVERIFY(!m_browser->browser().Busy());
    QCOMPARE(m_browser->browser().LocationName().value(), u"Slow"_s);
}

void TestBrowser::loadsThatFailStillEnd_data() {
    // Loads that fail in different ways: nothing listening on the port, a missing page, and the
    // fixture's /reset path.
    QTest::addColumn<QString>("address");
    QTest::newRow("closed port") << u"http://127.0.0.1:%1/"_s.arg(HttpFixture::closedPort());
    QTest::newRow("404") << m_server.url(u"/missing"_s);
    QTest::newRow("reset") << m_server.url(u"/reset"_s);
}

void TestBrowser::loadsThatFailStillEnd() {
    QFETCH(QString, address);
    enter(address);
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"DownloadComplete"_s), 15000);
    // One DownloadComplete, not more, even for a failed load.
    QCOMPARE(m_events.count(u"DownloadComplete"_s), 1);
    QVERIFY(!m_browser->browser().Busy());
}

void TestBrowser::emptyTextLoadsNothing() {
    // Empty text starts nothing: not busy, no event within 300 ms, and the form's curtime box
    // stays at 0.
    enter(QString());
    QVERIFY(!m_browser->browser().Busy());
    QTest::qWait(300);
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_harness->form().curtime->text(), u"0"_s);
}

void TestBrowser::untitledPageIsNamedByItsAddress() {
    // The page at the redirect target is expected to be named by its address.
    enter(m_server.url(u"/redirect?to=/untitled"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_events.contains(u"DownloadComplete"_s), 15000);
    // A redirect commits at its target.
    QCOMPARE(m_browser->browser().LocationURL().value(), m_server.url(u"/untitled"_s));
    QCOMPARE(m_browser->browser().LocationName().value(), m_server.url(u"/untitled"_s));
}

VT_E2E_MAIN(TestBrowser)
#include "e2e_browser.moc"
