// Sites that misbehave: a page that never answers, a reset connection, an answer that is not
// HTTP, a 20 MB page and an endless redirect. With cycling at delay 1 the program keeps
// stepping, counts every end of a load it is told of, and its clock is never held up. And
// pages that would stop an unattended test: an endless script, dialogs, a password prompt,
// steps within one page, and a page that refreshes itself to new addresses for ever.
#include "addressbar.h"
#include "browsercontrol.h"
#include "checkbox.h"
#include "e2emain.h"
#include "harness.h"
#include "httpfixture.h"
#include "settingstable.h"
#include "webenginebrowser.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void keepsGoing();
    void endlessScript_data();
    void endlessScript();
    void dialogsAreAnswered();
    void basicAuthentication();
    void stepsWithinThePage();
    void refreshingPageWithAFullList();

private:
    // Loads `address` as the address box does, and waits for the end of that load.
    static bool load(Harness& harness, const QString& address);
};

bool TestHostile::load(Harness& harness, const QString& address) {
    QSignalSpy ended(&harness.session(), &Session::downloadComplete);
    harness.form().cboAddress->setEditText(address);
    harness.program->addressBar().cboAddress_Click();
    return ended.wait(15000) || !ended.isEmpty();
}

void TestHostile::keepsGoing() {
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    FrmBrowser& form = harness.form();

    const QStringList sites = {server.url(u"/silent"_s),    server.url(u"/reset"_s),
                               server.url(u"/malformed"_s), server.url(u"/huge?mb=20"_s),
                               server.url(u"/loop?n=0"_s),  server.page(u"Fine"_s)};
    QByteArray list;
    for (const QString& site : sites) {
        list += site.toUtf8() + "\r\n";
    }
    harness.writeFile(u"links.txt"_s, list);
    settings::write(*harness.store, settings::interval, u"1"_s);

    int downloads = 0;
    int fine = 0; // ends of the well-behaved page
    int steps = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    connect(&harness.session(), &Session::downloadComplete, this, [&] {
        ++downloads;
        fine += browser->browser().LocationName().value() == u"Fine"_s ? 1 : 0;
    });
    connect(&harness.session(), &Session::entrySelected, this, [&] { ++steps; });
    connect(form.Timer1, &QTimer::timeout, this, [&] {
        if (sinceTick.isValid()) {
            longestGap = std::max(longestGap, sinceTick.elapsed());
        }
        sinceTick.start();
    });

    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    form.CycleUrls->setValue(1);

    // Two passes through the list, bounded in time.
    QElapsedTimer run;
    run.start();
    QTRY_VERIFY_WITH_TIMEOUT(steps >= 2 * sites.size(), 40000);
    form.CycleUrls->setValue(0);
    QTest::qWait(1500); // the last load may still end
    qInfo() << "steps" << steps << "downloads" << downloads << "longest tick gap" << longestGap
            << "ms in" << run.elapsed() << "ms";

    QCOMPARE(form.HitCount->text(), QString::number(downloads));
    // A load still running at the next step is replaced and never ends (the silent page,
    // perhaps the huge one); the others end, and each end is counted.
    QVERIFY2(fine >= 1, qPrintable(QString::number(fine)));
    QVERIFY2(downloads >= 4, qPrintable(QString::number(downloads)));
    QVERIFY2(longestGap < 2000, qPrintable(QString::number(longestGap)));
    QVERIFY(server.requests() >= sites.size());
}

void TestHostile::endlessScript_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("while it loads") << u"load"_s;
    QTest::newRow("after it loaded") << u"after"_s;
}

// A page whose script never ends holds its renderer; the next page of the same site still
// loads and ends, in a fresh renderer.
void TestHostile::endlessScript() {
    QFETCH(QString, when);
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.form(), 30000));

    QSignalSpy ended(&harness.session(), &Session::downloadComplete);
    harness.form().cboAddress->setEditText(server.url(u"/endless?when="_s + when));
    harness.program->addressBar().cboAddress_Click();
    QTRY_VERIFY_WITH_TIMEOUT(server.targets().contains(u"/endless?when="_s + when), 10000);
    QTest::qWait(1000);

    QVERIFY(load(harness, server.page(u"After"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(browser->browser().LocationName().value(), u"After"_s, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!browser->browser().Busy(), 5000);
}

// alert(), confirm() and prompt() are answered at once, and the page goes on.
void TestHostile::dialogsAreAnswered() {
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.form(), 30000));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(load(harness, server.url(u"/dialogs"_s)));
    QTRY_COMPARE_WITH_TIMEOUT(browser->browser().LocationName().value(), u"Answered"_s, 5000);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

// Without credentials in the address the server's 401 page is shown after one request; with
// them, they are given once.
void TestHostile::basicAuthentication() {
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.form(), 30000));
    const auto authRequests = [&server] { return server.targets().count(u"/auth"_s); };

    QVERIFY(load(harness, server.url(u"/auth"_s)));
    QTest::qWait(500);
    QVERIFY2(authRequests() <= 2, qPrintable(QString::number(authRequests())));
    QCOMPARE(browser->browser().LocationName().value(), u"Keep out"_s);

    const int before = authRequests();
    QString withCredentials = server.url(u"/auth"_s);
    withCredentials.replace(u"http://"_s, u"http://user:pass@"_s);
    QVERIFY(load(harness, withCredentials));
    QTRY_COMPARE_WITH_TIMEOUT(browser->browser().LocationName().value(), u"Inside"_s, 5000);
    QVERIFY2(authRequests() - before <= 2, qPrintable(QString::number(authRequests() - before)));
}

// Steps to a fragment of the page shown, and a javascript: address, start no network load;
// they end all the same, and the caption leaves "Loading Web Page...".
void TestHostile::stepsWithinThePage() {
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    harness.program->start();
    FrmBrowser& form = harness.form();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    QVERIFY(load(harness, server.url(u"/spa"_s)));
    for (const QString& address :
         {server.url(u"/spa#a"_s), server.url(u"/spa#b"_s), u"javascript:void(0)"_s}) {
        QVERIFY2(load(harness, address), qPrintable(address));
        QTRY_VERIFY_WITH_TIMEOUT(!browser->browser().Busy(), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(!form.timTimer->isActive(), 3000);
        QVERIFY(form.caption() != u"Loading Web Page..."_s);
    }
}

// With the list full, every refresh of the page is an error to report. One message is open
// at a time, however often the page refreshes while it is; each error is counted.
void TestHostile::refreshingPageWithAFullList() {
    HttpFixture server;
    auto* browser = new WebEngineBrowser;
    Harness harness(browser);
    harness.messages.openFor = 3000;
    harness.writeFile(u"links.txt"_s, {}); // a site list there is, so that only the errors speak
    FrmBrowser& form = harness.form();
    QStringList full;
    for (int i = 0; i < 32767; ++i) {
        full.append(u"nothing-%1"_s.arg(i));
    }
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    form.cboAddress->addItems(full);
    form.cboAddress->setEditText(server.url(u"/refresh?n=0"_s));
    harness.program->addressBar().cboAddress_Click();

    QTRY_VERIFY2_WITH_TIMEOUT(harness.messages.withheld() >= 3,
                              qPrintable(u"%1 shown, %2 withheld, %3 errors, %4 requests"_s
                                             .arg(harness.messages.shown.size())
                                             .arg(harness.messages.withheld())
                                             .arg(form.ErrorCount->text())
                                             .arg(server.targets().join(u' '))),
                              15000);
    QCOMPARE(harness.messages.shown.size(), 1);
    QVERIFY(form.ErrorCount->text().toInt() >= 4);
}

VT_E2E_MAIN(TestHostile)
#include "e2e_hostile.moc"
