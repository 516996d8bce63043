// Sites that misbehave: a page that never answers, a reset connection, an answer that is not
// HTTP, a 20 MB page and an endless redirect. With cycling at delay 1 the program keeps
// stepping, counts every end of a load it is told of, and its clock is never held up.
#include "browsercontrol.h"
#include "checkbox.h"
#include "e2emain.h"
#include "harness.h"
#include "httpfixture.h"
#include "webenginebrowser.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestHostile : public QObject {
    Q_OBJECT
private slots:
    void keepsGoing();
};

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
    harness.store->SaveSetting(u"Tarnwell"_s, u"Tarnwell"_s, u"Interval"_s, u"1"_s);

    int downloads = 0;
    int fine = 0; // ends of the well-behaved page
    int steps = 0;
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    connect(browser, &BrowserControl::DownloadComplete, this, [&] {
        ++downloads;
        fine += browser->LocationName().value() == u"Fine"_s ? 1 : 0;
    });
    connect(&form, &FrmBrowser::cboAddressClick, this, [&] { ++steps; });
    connect(form.Timer1, &QTimer::timeout, this, [&] {
        if (sinceTick.isValid()) {
            longestGap = std::max(longestGap, sinceTick.elapsed());
        }
        sinceTick.start();
    });

    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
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

VT_E2E_MAIN(TestHostile)
#include "e2e_hostile.moc"
