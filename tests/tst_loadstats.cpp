// Counting, timing and the result caption for each finished download, and the
// load-progress poll, with a fake browser.
#include "browsercontrol.h"
#include "checkbox.h"
#include "harness.h"
#include "loadstats.h"
#include "picturebox.h"
#include "recorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestLoadStats : public QObject {
    Q_OBJECT
private slots:
    void downloadComplete_data();
    void downloadComplete();
    void severalNotificationsForOneLoad();
    void nameThatCannotBeRead();
    void poll();
    void pollBeforeTheBrowserIsBusy();
    void snapshotAfterTheBar();
    void resultsThatCannotBeWrittenAreSaidOnce();

private:
    static int barHeight(FrmBrowser& form, int column);
};

int TestLoadStats::barHeight(FrmBrowser& form, int column) {
    const QImage image = form.LoadGraph->picture();
    int height = 0;
    for (int y = image.height() - 1; y >= 0 && image.pixelColor(column, y) != Qt::black; --y) {
        ++height;
    }
    return height;
}

void TestLoadStats::downloadComplete_data() {
    QTest::addColumn<QString>("hits");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("expectedHits");
    QTest::addColumn<QString>("expectedLoadTime");
    QTest::addColumn<int>("expectedBar"); // pixels
    QTest::newRow("ordinary load") << u"4"_s << u"3"_s << u"5"_s << u"3"_s << 6;
    QTest::newRow("before the first tick") << u"0"_s << u"0"_s << u"1"_s << u"0"_s << 2;
    QTest::newRow("views not a number") << u"many"_s << u"2"_s << u"many"_s << u"2"_s << 4;
    QTest::newRow("views with a fraction") << u" 2.5 "_s << u"1"_s << u"3"_s << u"1"_s << 2;
    QTest::newRow("counter beyond 16 bits") << u"0"_s << u"40000"_s << u"1"_s << u"0"_s << 2;
    QTest::newRow("counter not a number") << u"0"_s << u"soon"_s << u"1"_s << u"0"_s << 2;
    QTest::newRow("counter negative") << u"0"_s << u"-2"_s << u"1"_s << u"-2"_s << 0;
}

void TestLoadStats::downloadComplete() {
    QFETCH(QString, hits);
    QFETCH(QString, counter);
    QFETCH(QString, expectedHits);
    QFETCH(QString, expectedLoadTime);
    QFETCH(int, expectedBar);

    Harness harness;
    FrmBrowser& form = harness.form();
    form.HitCount->setText(hits);
    form.curtime->setText(counter);
    harness.fake().name = u"Home Page"_s;

    harness.fake().end();

    QCOMPARE(form.HitCount->text(), expectedHits);
    QCOMPARE(form.LoadTime->text(), expectedLoadTime);
    QCOMPARE(form.caption(), u"Home Page - %1 second load"_s.arg(expectedLoadTime));
    QCOMPARE(barHeight(form, 0), expectedBar);
    QCOMPARE(form.state.graphColumn, expectedBar > 0 ? 1 : 0);
    QCOMPARE(form.curtime->text(), counter); // the counter runs on
}

void TestLoadStats::severalNotificationsForOneLoad() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().name = u"Framed"_s;
    form.curtime->setText(u"1"_s);
    harness.fake().end();
    form.curtime->setText(u"2"_s);
    harness.fake().end();
    QCOMPARE(form.HitCount->text(), u"2"_s);
    QCOMPARE(form.LoadTime->text(), u"2"_s);
    QCOMPARE(barHeight(form, 0), 2);
    QCOMPARE(barHeight(form, 1), 4);
}

// A step that fails is skipped; the others still run.
void TestLoadStats::nameThatCannotBeRead() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().nameFailure = Failure{91, u"Object variable not set"_s};
    form.curtime->setText(u"3"_s);
    harness.fake().end();
    QCOMPARE(form.caption(), u"Tarnwell VanTrel"_s);
    QCOMPARE(form.HitCount->text(), u"1"_s);
    QCOMPARE(form.LoadTime->text(), u"3"_s);
    QCOMPARE(barHeight(form, 0), 6);
}

void TestLoadStats::poll() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().name = u"Page"_s;
    form.LoadTime->setText(u"4"_s);
    form.timTimer->start();

    harness.fake().busy = true;
    harness.program->stats().timTimer_Timer();
    QCOMPARE(form.caption(), u"Loading Web Page..."_s);
    QVERIFY(form.timTimer->isActive());

    harness.fake().busy = false;
    harness.program->stats().timTimer_Timer();
    QCOMPARE(form.caption(), u"Page - 4 second load"_s);
    QVERIFY(!form.timTimer->isActive());
}

// A poll tick that comes before the browser has become busy stops the poll at once and shows
// the previous load time.
void TestLoadStats::pollBeforeTheBrowserIsBusy() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().name = u"Previous"_s;
    form.LoadTime->setText(u"7"_s);
    form.cboAddress->addItem(u"next"_s);
    harness.session().select(0); // the poll starts; the fake browser never becomes busy
    QVERIFY(form.timTimer->isActive());
    harness.program->stats().timTimer_Timer();
    QVERIFY(!form.timTimer->isActive());
    QCOMPARE(form.caption(), u"Previous - 7 second load"_s);
    QCOMPARE(harness.fake().navigations, QStringList{u"next"_s});
}

void TestLoadStats::snapshotAfterTheBar() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.resize(800, 600);
    form.WebControl->setWidth(9610);
    form.WebControl->setHeight(7980);
    form.cboAddress->setEditText(u"http://a/"_s);
    harness.fake().end();
    QVERIFY(!QFile::exists(harness.programFolder() + u"/http~__a_.bmp"_s));

    form.Snapshots->setValue(1);
    harness.fake().end();
    QVERIFY(QFile::exists(harness.programFolder() + u"/http~__a_.bmp"_s));
    // The picture was taken once the second bar stood; it shows the strip from 5 pixels in.
    const QImage picture = harness.clipboard.image;
    QCOMPARE(picture.size(), QSize(640, 480));
    const int graphLeft = form.LoadGraph->x() - 5;
    QCOMPARE(picture.pixelColor(graphLeft + 1, 44), QColor(192, 192, 0));
    QCOMPARE(picture.pixelColor(graphLeft + 1, 42), QColor(0, 0, 0));
}

// The window says once, after the load's end has been handled, that its results cannot be
// written; the load test goes on and every view counts.
void TestLoadStats::resultsThatCannotBeWrittenAreSaidOnce() {
    Harness harness;
    harness.writeFile(u"results"_s, "a file where the results folder would be");
    for (int i = 0; i < 3; ++i) {
        harness.fake().end();
        QVERIFY(harness.messages.shown.isEmpty()); // no message waits inside a load's end
    }
    QTRY_COMPARE(harness.messages.shown.size(), 1);
    QVERIFY2(harness.messages.shown[0].contains(u"cannot be written"_s),
             qPrintable(harness.messages.shown[0]));
    QCOMPARE(harness.form().HitCount->text(), u"3"_s);
    QCOMPARE(harness.program->recorder().unwritten(), 3);
}

QTEST_MAIN(TestLoadStats)
#include "tst_loadstats.moc"
