// The load test as a model, without a window or an engine: the session driven by its clock,
// what it counts of each closed load, the one route of every record to the results, and the
// report over them. This program links neither Qt Widgets nor Qt WebEngine.
#include "fakebrowser.h"
#include "loadstatistics.h"
#include "loadtracker.h"
#include "recorder.h"
#include "report.h"
#include "resultsfile.h"
#include "resultsreader.h"
#include "session.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void stepsAtTheDelay_data();
    void stepsAtTheDelay();
    void delayChangedWhileCounting();
    void listWrapsAndNewListKeepsTheIndex();
    void listBeyondTheWindowsLimit();
    void closedLoadsCountAndTravelOnce();
    void stepDuringThePictureWait();
    void runEndsAsAStepClosesTheLoadBefore();
    void linesFollowWhenThePageIsLeft();
    void recordsReachTheFileAndTheReport();
};

namespace {
// A session with a list and cycling on.
struct Fixture {
    FakeBrowser browser;
    Session session{browser};

    Fixture(const QStringList& entries, const QString& delay) {
        session.loadList(entries);
        session.setDelay(delay);
        session.setCycle(1);
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            session.tick();
        }
    }
};
} // namespace

void TestSession::stepsAtTheDelay_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<int>("cycle");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QStringList>("loaded");
    QTest::addColumn<QString>("seconds");
    QTest::newRow("delay 2: every second tick, from the second entry")
        << u"2"_s << 1 << 6 << QStringList{u"b"_s, u"c"_s, u"a"_s} << u"0"_s;
    QTest::newRow("delay 2.7 counts as 2")
        << u"2.7"_s << 1 << 4 << QStringList{u"b"_s, u"c"_s} << u"0"_s;
    QTest::newRow("delay 0 steps every tick")
        << u"0"_s << 1 << 3 << QStringList{u"b"_s, u"c"_s, u"a"_s} << u"0"_s;
    QTest::newRow("a delay that is no number takes no step")
        << u"soon"_s << 1 << 5 << QStringList() << u"5"_s;
    QTest::newRow("cycle off counts on") << u"1"_s << 0 << 4 << QStringList() << u"4"_s;
    QTest::newRow("greyed counts as off") << u"1"_s << 2 << 4 << QStringList() << u"4"_s;
}

void TestSession::stepsAtTheDelay() {
    QFETCH(QString, delay);
    QFETCH(int, cycle);
    QFETCH(int, ticks);
    QFETCH(QStringList, loaded);
    QFETCH(QString, seconds);
    Fixture fixture({u"a"_s, u"b"_s, u"c"_s}, delay);
    fixture.session.setCycle(cycle);
    QSignalSpy stepping(&fixture.session, &Session::stepping);
    fixture.ticks(ticks);
    QCOMPARE(fixture.browser.navigations, loaded);
    QCOMPARE(fixture.session.seconds(), seconds);
    QCOMPARE(stepping.size(), loaded.size());
}

// The delay is read at every tick: a longer one typed in mid-count takes effect at once.
void TestSession::delayChangedWhileCounting() {
    Fixture fixture({u"a"_s, u"b"_s}, u"2"_s);
    fixture.ticks(1);
    fixture.session.setDelay(u"4"_s);
    fixture.ticks(2);
    QVERIFY(fixture.browser.navigations.isEmpty());
    QCOMPARE(fixture.session.seconds(), u"3"_s);
    fixture.ticks(1);
    QCOMPARE(fixture.browser.navigations, QStringList{u"b"_s});
    // The counter as the user typed it: letters count as 0.
    fixture.session.setSeconds(u"lots"_s);
    fixture.ticks(1);
    QCOMPARE(fixture.session.seconds(), u"1"_s);
}

// Past the end the index wraps; a shorter list loaded meanwhile keeps the index, and the next
// step wraps to the first entry. Enter restarts the cycle from index 0.
void TestSession::listWrapsAndNewListKeepsTheIndex() {
    Fixture fixture({u"a"_s, u"b"_s, u"c"_s}, u"1"_s);
    fixture.ticks(2); // b, c
    QCOMPARE(fixture.session.currentAddressIndex(), 2);
    fixture.session.loadList({u"x"_s, u"y"_s});
    QCOMPARE(fixture.session.seconds(), u"0"_s);
    QCOMPARE(fixture.session.address(), QString());
    fixture.ticks(1);
    QCOMPARE(fixture.browser.navigations.last(), u"x"_s);
    fixture.session.setAddress(u"typed"_s);
    fixture.session.confirmAddress();
    QCOMPARE(fixture.browser.navigations.last(), u"typed"_s);
    QCOMPARE(fixture.session.currentAddressIndex(), 0);
    fixture.ticks(1);
    QCOMPARE(fixture.browser.navigations.last(), u"y"_s);
    // While the list is being updated a selection loads nothing and leaves the counter.
    fixture.session.setListUpdating(true);
    fixture.session.setSeconds(u"5"_s);
    fixture.session.select(0);
    QCOMPARE(fixture.browser.navigations.size(), 5);
    QCOMPARE(fixture.session.seconds(), u"5"_s);
}

// A list without the window's limit, as a run without a window holds its whole plan: the
// cycle steps past entry 32767 and wraps at the end.
void TestSession::listBeyondTheWindowsLimit() {
    QStringList entries;
    for (int i = 0; i < 40000; ++i) {
        entries.append(QString::number(i));
    }
    Fixture window(entries, u"1"_s);
    QCOMPARE(window.session.siteList().count(), 32767);

    FakeBrowser browser;
    Session session(browser);
    session.siteList().setLimit(noSiteListLimit);
    session.loadList(entries);
    session.setDelay(u"1"_s);
    session.setCycle(1);
    QCOMPARE(session.siteList().count(), 40000);
    session.setCurrentAddressIndex(32766);
    session.tick();
    session.tick();
    session.setCurrentAddressIndex(39998);
    session.tick();
    session.tick();
    QCOMPARE(browser.navigations, QStringList({u"32767"_s, u"32768"_s, u"39999"_s, u"0"_s}));
}

// A load that ended is a view timed in whole seconds; a load cut off is no view. Either way
// the record leaves once, with the session's user.
void TestSession::closedLoadsCountAndTravelOnce() {
    Fixture fixture({u"a"_s}, u"1"_s);
    fixture.session.setUser(7);
    QSignalSpy views(&fixture.session, &Session::downloadComplete);
    QSignalSpy records(&fixture.browser.tracker(), &LoadTracker::lineReady);
    fixture.session.setSeconds(u"3"_s);
    fixture.browser.end(LoadOutcome::ok, 3200);
    fixture.session.setSeconds(u"1"_s);
    fixture.browser.end(LoadOutcome::cutOff, 1000);
    fixture.session.setViews(u"many"_s);    // no number: left as it is
    fixture.session.setSeconds(u"40000"_s); // beyond 16 bits: a load time of 0
    fixture.browser.end(LoadOutcome::failed, 5);

    QCOMPARE(views.size(), 2);
    QCOMPARE(records.size(), 3);
    QCOMPARE(fixture.session.views(), u"many"_s);
    QCOMPARE(fixture.session.loadTime(), u"0"_s);
    const auto record = [&records](int i) { return records.at(i).at(0).value<LoadRecord>(); };
    QCOMPARE(record(0).seconds.value_or(-1), 3);
    QVERIFY(!record(1).seconds);
    QCOMPARE(record(2).seconds.value_or(-1), 0);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(record(i).user.value_or(-1), 7);
    }
    // The run's end is passed to the browser, which closes its open load.
    fixture.session.endRun();
    QCOMPARE(fixture.browser.endRuns, 1);
}

// A step that comes while the load that ended waits for its picture: the browser closes it as
// it navigates, and it keeps the seconds the window counted for it, its time and its figures;
// the counter then starts again for the next load.
void TestSession::stepDuringThePictureWait() {
    Fixture fixture({u"a"_s, u"b"_s}, u"3"_s);
    QSignalSpy views(&fixture.session, &Session::downloadComplete);
    QSignalSpy records(&fixture.browser.tracker(), &LoadTracker::lineReady);
    fixture.ticks(3); // the step to b
    QCOMPARE(fixture.browser.navigations, QStringList{u"b"_s});
    fixture.ticks(2);
    fixture.browser.endAwaitingPicture(LoadOutcome::ok, 2100, 640);
    QVERIFY(views.isEmpty());
    fixture.ticks(1); // the step to a, before the picture came
    QCOMPARE(fixture.browser.navigations, QStringList({u"b"_s, u"a"_s}));
    QCOMPARE(fixture.session.seconds(), u"0"_s);
    QCOMPARE(fixture.session.loadTime(), u"3"_s);
    QCOMPARE(fixture.session.views(), u"1"_s);
    QCOMPARE(views.size(), 1);
    QCOMPARE(records.size(), 1);
    const auto record = records.at(0).at(0).value<LoadRecord>();
    QCOMPARE(record.address, u"b"_s);
    QCOMPARE(record.outcome, LoadOutcome::ok);
    QCOMPARE(record.seconds.value_or(-1), 3);
    QCOMPARE(record.ms, 2100);
    QCOMPARE(record.lcpMs.value_or(-1), 640.0);
    QCOMPARE(views.at(0).at(0).value<LoadRecord>().seconds.value_or(-1), 3);
}

// A run that ends at its Nth load can reach it as a step cuts the load before it off: that
// step then loads nothing, since no line would ever be written for it (the run is over).
// Also in the tracker itself, for a step and for the page's own navigation.
void TestSession::runEndsAsAStepClosesTheLoadBefore() {
    Fixture fixture({u"a"_s, u"b"_s}, u"1"_s);
    QSignalSpy records(&fixture.browser.tracker(), &LoadTracker::lineReady);
    QObject::connect(&fixture.browser.tracker(), &LoadTracker::closed, &fixture.session,
                     [&fixture] { fixture.session.endRun(); });
    fixture.ticks(1);
    QCOMPARE(fixture.browser.navigations, QStringList{u"b"_s});
    fixture.ticks(1); // the step to a cuts b off, and that ends the run
    QCOMPARE(fixture.browser.navigations, QStringList{u"b"_s});
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).at(0).value<LoadRecord>().error, u"next step"_s);
    fixture.ticks(3);
    QCOMPARE(fixture.browser.navigations, QStringList{u"b"_s});
    QCOMPARE(records.size(), 1);

    for (const auto who : {LoadTracker::Request::program, LoadTracker::Request::page}) {
        LoadTracker tracker;
        int closed = 0;
        QObject::connect(&tracker, &LoadTracker::closed, &tracker, [&] {
            ++closed;
            tracker.endForGood();
        });
        tracker.asked(QUrl(u"http://h/a"_s));
        tracker.started(QUrl(u"http://h/a"_s));
        if (who == LoadTracker::Request::program) {
            tracker.asked(QUrl(u"http://h/b"_s));
        } else {
            tracker.committed(QUrl(u"http://h/a"_s));
            tracker.requested(QUrl(u"http://h/b"_s), who);
        }
        QCOMPARE(closed, 1);
        QVERIFY(tracker.over());
        QVERIFY(!tracker.busy()); // nothing open that would never close
    }
}

// A load's line goes to the results once its page is left, with the figures read then; the
// counters have counted it at its close. Lines keep the order of the closes, each once, with
// the seconds and the user given at the close and the close's `ms`; the run's end flushes them.
void TestSession::linesFollowWhenThePageIsLeft() {
    Fixture fixture({u"a"_s, u"b"_s}, u"1"_s);
    fixture.session.setUser(2);
    fixture.browser.holdLines = true;
    QSignalSpy closes(&fixture.browser.tracker(), &LoadTracker::closed);
    QSignalSpy records(&fixture.browser.tracker(), &LoadTracker::lineReady);
    fixture.session.setSeconds(u"4"_s);
    fixture.browser.end(LoadOutcome::ok, 4100);
    QCOMPARE(fixture.session.views(), u"1"_s);
    QCOMPARE(fixture.session.loadTime(), u"4"_s);
    QCOMPARE(closes.size(), 1);
    QVERIFY(records.isEmpty());
    QVERIFY(fixture.session.linesWaiting());
    fixture.session.setSeconds(u"9"_s);
    fixture.browser.end(LoadOutcome::cutOff, 700);
    fixture.browser.releaseLines(675, 0.051);
    QCOMPARE(records.size(), 2);
    QVERIFY(!fixture.session.linesWaiting());
    const auto record = [&records](int i) { return records.at(i).at(0).value<LoadRecord>(); };
    QCOMPARE(record(0).seconds.value_or(-1), 4);
    QCOMPARE(record(0).ms, 4100);
    QCOMPARE(record(0).lcpMs.value_or(-1), 675.0);
    QCOMPARE(record(0).cls.value_or(-1), 0.051);
    QCOMPARE(record(1).outcome, LoadOutcome::cutOff);
    QVERIFY(!record(1).seconds);
    QCOMPARE(record(1).user.value_or(-1), 2);

    // At the run's end the load under way is cut off and every waiting line is flushed.
    fixture.browser.end(LoadOutcome::ok, 300);
    fixture.ticks(1); // the step to b
    fixture.session.endRun();
    QCOMPARE(closes.size(), 4);
    QCOMPARE(records.size(), 2);
    fixture.session.flushLines();
    QCOMPARE(records.size(), 4);
    QCOMPARE(record(2).ms, 300);
    QCOMPARE(record(3).error, u"run ended"_s);
    QVERIFY(!fixture.session.linesWaiting());
}

// What the recorder keeps is what a reader reads back and the report sums up.
void TestSession::recordsReachTheFileAndTheReport() {
    QTemporaryDir dir;
    ResultsFile file(dir.filePath(u"r.csv"_s));
    Report live;
    Recorder recorder(&file, live);
    Fixture fixture({u"a"_s}, u"1"_s);
    QObject::connect(&fixture.browser.tracker(), &LoadTracker::lineReady, &recorder,
                     &Recorder::take);
    fixture.browser.url = u"http://h/a"_s;
    for (qint64 ms : {100, 200, 300}) {
        fixture.browser.end(LoadOutcome::ok, ms);
    }
    fixture.browser.end(LoadOutcome::cutOff, 1000);

    Report report;
    QFile written(file.path());
    QVERIFY(written.open(QIODevice::ReadOnly));
    ResultsReader reader([&report](LoadRecord&& record) { report.add(record); });
    reader.read(written, file.path());
    QCOMPARE(reader.records(), 4);
    QCOMPARE(reader.badLines(), 0);
    const QString text = report.render(u"text"_s);
    QVERIFY2(text.contains(QRegularExpression(u"\\ntotal +4 +3 +0 +0 +1 +200 +300 "_s)),
             qPrintable(text));
    QCOMPARE(live.statistics().total().loads, 4);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
