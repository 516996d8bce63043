// Counting, timing and the result caption for each finished download, and the
// load-progress poll, with a fake browser.
#include "browsercontrol.h"
#include "checkbox.h"
#include "harness.h"
#include "input.h"
#include "loadstats.h"
#include "picturebox.h"
#include "recorder.h"
#include "resultsfile.h"
#include "statisticswindow.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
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
    void firstFailedLoadShowsTheStatistics();
    void statisticsBesideTheWindow();
    void narrowStatisticsShowWhyTheyOpened();
    void reportIsSavedBesideTheResults();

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

// Loads that fail count as views, not as errors: the first opens the statistics beside the
// window without taking the keyboard from it, and the menu counts them.
void TestLoadStats::firstFailedLoadShowsTheStatistics() {
    Harness harness;
    FrmBrowser& form = harness.form();
    QVERIFY(input::showActive(&form));
    harness.fake().end(LoadOutcome::ok);
    harness.fake().end(LoadOutcome::cutOff);
    QVERIFY(!harness.program->statisticsWindow().isVisible());
    QCOMPARE(form.mStatistics->text(), u"S&tatistics"_s);

    harness.fake().end(LoadOutcome::httpError);
    StatisticsWindow& statistics = harness.program->statisticsWindow();
    QVERIFY(statistics.isVisible());
    QCOMPARE(QApplication::activeWindow(), &form);
    QCOMPARE(form.mStatistics->text(), u"S&tatistics (1 HTTP error)"_s);
    QCOMPARE(form.ErrorCount->text(), u"0"_s); // that counter keeps its meaning

    statistics.close(); // the user has seen it
    harness.fake().end(LoadOutcome::failed);
    QVERIFY(!statistics.isVisible());
    QCOMPARE(form.mStatistics->text(), u"S&tatistics (1 HTTP error, 1 failed)"_s);
    harness.fake().end(LoadOutcome::httpError);
    harness.fake().end(LoadOutcome::failed);
    QCOMPARE(form.mStatistics->text(), u"S&tatistics (2 HTTP errors, 2 failed)"_s);
    // The menu counts what the table's columns count.
    const QString table = statistics.asText();
    const QString total = table.section(u'\n', -2, -2);
    QCOMPARE(total.section(u'\t', 3, 4), u"2\t2"_s);
    QCOMPARE(table.section(u'\n', 0, 0).section(u'\t', 3, 4), u"HTTP errors\tFailed"_s);
}

// On a 1600 px screen the statistics open beside the main window, not over it, with columns as
// wide as their figures.
void TestLoadStats::statisticsBesideTheWindow() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().url = u"http://127.0.0.1/a/rather/long/address/of/a/page.html"_s;
    harness.fake().end();
    form.move(480, 360); // the middle of the screen: no side has room for the whole table
    QVERIFY(input::showActive(&form));
    harness.program->showStatistics();
    StatisticsWindow& statistics = harness.program->statisticsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&statistics, 30000));
    QVERIFY2(!statistics.frameGeometry().intersects(form.frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(statistics.x())
                            .arg(statistics.y())
                            .arg(statistics.width())
                            .arg(statistics.height())));
    QVERIFY(statistics.frameGeometry().right() <= form.screen()->availableGeometry().right());
    // Each figure's column is as wide as its heading or its widest figure needs, no wider.
    QTableWidget* table = statistics.table();
    for (int column = 1; column < table->columnCount(); ++column) {
        int needed = table->horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < table->rowCount(); ++row) {
            needed = std::max(
                needed, table->fontMetrics().horizontalAdvance(table->item(row, column)->text()) +
                            2 * table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8);
        }
        QVERIFY2(table->columnWidth(column) <= needed,
                 qPrintable(u"column %1: %2 px where %3 are needed"_s.arg(column)
                                .arg(table->columnWidth(column))
                                .arg(needed)));
    }
}

// Opened by a failed load where only about 470 px are free, the statistics show the columns
// that say why without scrolling: the address gives up its width first.
void TestLoadStats::narrowStatisticsShowWhyTheyOpened() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().url = u"http://127.0.0.1/a/rather/long/address/of/a/page/that/fails.html"_s;
    QVERIFY(input::showActive(&form));
    // Near the bottom right corner: no room below, about 470 px to the right.
    const QRect room = form.screen()->availableGeometry();
    const QRect frame = form.frameGeometry();
    form.move(room.right() - 8 - 470 - frame.width() + 1 - (frame.x() - form.x()),
              room.bottom() - frame.height() + 1);
    QTRY_VERIFY(form.frameGeometry().bottom() >= room.bottom() - 20);
    harness.fake().end(LoadOutcome::failed);
    StatisticsWindow& statistics = harness.program->statisticsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&statistics, 30000));
    QVERIFY2(statistics.frameGeometry().width() <= 520,
             qPrintable(QString::number(statistics.frameGeometry().width())));
    QTableWidget* table = statistics.table();
    const int shown = table->viewport()->width();
    for (const int column : {4, 5}) { // Failed, Cut off
        const int right = table->columnViewportPosition(column) + table->columnWidth(column);
        QVERIFY2(right <= shown,
                 qPrintable(u"column %1 ends at %2 of %3 px"_s.arg(column).arg(right).arg(shown)));
    }
    QVERIFY(table->columnWidth(0) >= 100); // the address keeps some of itself
}

// "Save Report..." starts in the folder the run's results are written to.
void TestLoadStats::reportIsSavedBesideTheResults() {
    Harness harness;
    harness.fake().end(LoadOutcome::ok);
    const QFileInfo results(harness.program->results().path());
    QTRY_VERIFY(results.dir().exists());
    const QFileInfo start(harness.program->statisticsWindow().reportStartPath());
    QCOMPARE(start.absolutePath(), results.absolutePath());
    QVERIFY2(start.fileName().startsWith(u"vantrel-report-"_s), qPrintable(start.fileName()));
}

QTEST_MAIN(TestLoadStats)
#include "tst_loadstats.moc"
