// The life of each load, driven by the engine's events in every order that matters, without
// an engine: every load that opens closes exactly once, with its own address, outcome and
// reason, and events of a load that has closed or been replaced change nothing.
#include "loadtracker.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The tracker on a clock the test moves by hand.
struct Run {
    LoadTracker tracker;
    qint64 now = 0;
    qint64 wall = 1'000'000;
    QStringList closed; // "address outcome [error]"
    QList<LoadRecord> records;
    QList<LoadRecord> lines;
    QList<quint64> wanted;          // loads whose final figures are asked for and not answered yet
    quint64 answered = 0;           // the load whose final figures came last
    double origin = 0;              // the time origin of the document last ended or measured
    QHash<quint64, double> origins; // of each load's document, as last ended or measured
    int commits = 0;
    int ends = 0;

    Run() {
        tracker.setClock({[this] { return now; }, [this] { return wall + now; },
                          [] { return std::optional<CpuLoad::Sample>(); }});
        QObject::connect(&tracker, &LoadTracker::closed, [this](const LoadRecord& record) {
            QString line = record.address + u' ' + outcomeName(record.outcome);
            if (!record.error.isEmpty()) {
                line += u" ["_s + record.error + u']';
            }
            closed.append(line);
            records.append(record);
        });
        QObject::connect(&tracker, &LoadTracker::lineReady,
                         [this](const LoadRecord& record) { lines.append(record); });
        QObject::connect(&tracker, &LoadTracker::finalWanted,
                         [this](quint64 load) { wanted.append(load); });
        QObject::connect(&tracker, &LoadTracker::navigationCommitted, [this] { ++commits; });
        QObject::connect(&tracker, &LoadTracker::loadEnded, [this] { ++ends; });
    }

    static QUrl url(const QString& name) { return QUrl(u"http://h/"_s + name); }

    // One event: "ask a", "program a", "redirect a", "page a", "start a", "commit a",
    // "end a ok|200|404|404page|failed|none" (none: stopped without a document), "download a",
    // "measure", "measure old", "gone", "nothing", "endrun", "rampdown" (its user leaves),
    // "wait 100"; a journey's steps: "step 2" (begins), "acted" (its input is done), "stepend
    // ok|failed|cut-off last|more REASON" ("last": it ends the journey), "expect 1" (lines out
    // so far); the final figures of
    // the load asked for first: "final" (of its document, a larger LCP), "final other" (of a
    // later document), "final old", "final none", "final late" (of the load answered last,
    // once more); "flush".
    void apply(const QString& event) {
        const QStringList words = event.split(u' ');
        const QString& verb = words[0];
        const QUrl address = words.size() > 1 ? url(words[1]) : QUrl();
        if (verb == u"ask"_s) {
            tracker.asked(address);
        } else if (verb == u"program"_s) {
            tracker.requested(address, LoadTracker::Request::program);
        } else if (verb == u"redirect"_s) {
            tracker.requested(address, LoadTracker::Request::redirect);
        } else if (verb == u"page"_s) {
            tracker.requested(address, LoadTracker::Request::page);
        } else if (verb == u"start"_s) {
            tracker.started(address);
        } else if (verb == u"commit"_s) {
            tracker.committed(address);
        } else if (verb == u"end"_s) {
            LoadTracker::End end;
            end.url = address;
            const QString how = words.value(2);
            end.succeeded = how == u"ok"_s || how == u"none"_s;
            end.noDocument = how == u"none"_s;
            if (how == u"200"_s) {
                end.succeeded = true;
                end.status = 200;
            }
            if (how.startsWith(u"404"_s)) {
                end.status = 404;
                end.errorPage = how == u"404page"_s;
            }
            if (how == u"failed"_s) {
                end.error = u"net::ERR_CONNECTION_REFUSED"_s;
                end.errorPage = true;
            }
            origin = static_cast<double>(wall + now) - 5;
            origins.insert(tracker.load(), origin);
            tracker.ended(end);
        } else if (verb == u"download"_s) {
            tracker.becameDownload(address, u"text/csv"_s);
        } else if (verb == u"measure"_s) {
            LoadTracker::Figures figures;
            origin = static_cast<double>(wall + now) - 50;
            origins.insert(tracker.load(), origin);
            figures.timeOrigin = words.value(1) == u"old"_s ? origin - 10'000 : origin;
            figures.ttfbMs = 12;
            figures.domMs = 20;
            figures.loadMs = 30;
            figures.bytes = 1000;
            figures.lcpMs = 300;
            tracker.measured(tracker.load(), figures);
        } else if (verb == u"final"_s) {
            const QString which = words.value(1);
            QVERIFY(which == u"late"_s || !wanted.isEmpty());
            if (which != u"late"_s) {
                answered = wanted.takeFirst();
            }
            const double own = origins.value(answered, origin);
            LoadTracker::Figures figures;
            if (which != u"none"_s) {
                figures.timeOrigin = which == u"other"_s ? own + 5'000
                                     : which == u"old"_s ? own - 10'000
                                                         : own;
                figures.ttfbMs = 12;
                figures.lcpMs = 900;
                figures.cls = 0.2;
            }
            tracker.finalMeasured(answered, figures);
        } else if (verb == u"flush"_s) {
            tracker.flush();
        } else if (verb == u"gone"_s) {
            tracker.rendererGone(u"killed"_s);
        } else if (verb == u"nothing"_s) {
            tracker.nothingStarted();
        } else if (verb == u"endrun"_s) {
            tracker.endRun();
        } else if (verb == u"rampdown"_s) {
            tracker.cutOff(LoadTracker::rampDown);
        } else if (verb == u"wait"_s) {
            now += words.value(1).toLongLong();
        } else if (verb == u"step"_s) {
            LoadTracker::Step step;
            step.journey = u"shop"_s;
            step.number = words.value(1).toInt();
            step.type = u"click"_s;
            step.label = u"click #s"_s + words.value(1);
            step.steps = 3;
            tracker.beginStep(step);
        } else if (verb == u"acted"_s) {
            tracker.stepActed();
        } else if (verb == u"stepend"_s) {
            // "stepend ok|failed|cut-off last|more [the reason ...]"
            tracker.endStep(outcomeFromName(words.value(1)).value_or(LoadOutcome::ok),
                            words.mid(3).join(u' '), words.value(2) == u"last"_s, {});
        } else if (verb == u"expect"_s) {
            QCOMPARE(lines.size(), words.value(1).toInt());
        } else {
            QFAIL(qPrintable(u"unknown event "_s + event));
        }
    }
};
} // namespace

class TestLoadTracker : public QObject {
    Q_OBJECT
private slots:
    void orders_data();
    void orders();
    void lines_data();
    void lines();
    void steps_data();
    void steps();
    void timesAndFigures();
    void pictureWaitKeepsTheEndedLoad();
};

void TestLoadTracker::orders_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("closed");
    QTest::addColumn<bool>("stillOpen");
    const auto row = [](const char* name, const char* events, QStringList closed,
                        bool open = false) {
        QTest::newRow(name) << QString::fromLatin1(events) << closed << open;
    };
    const auto h = [](const char* rest) { return u"http://h/"_s + QString::fromLatin1(rest); };

    row("a load that ends", "ask a; program a; start a; commit a; end a ok; measure", {h("a ok")});
    row("the next step cuts off a load under way", "ask a; program a; start a; ask b",
        {h("a cut-off [next step]")}, true);
    row("the next step during the picture wait closes the ended load with its own outcome",
        "ask a; program a; start a; commit a; end a ok; ask b; program b; start b; commit b; "
        "end b ok; measure",
        {h("a ok"), h("b ok")});
    row("a load replaced while the engine loads reports no start of its own",
        "ask a; program a; start a; ask b; program b; commit b; end b ok; measure",
        {h("a cut-off [next step]"), h("b ok")});
    row("the replaced load's end at its own address is not the new load's",
        "ask a; program a; start a; commit a; ask b; program b; end a 404; commit b; end b ok; "
        "measure",
        {h("a cut-off [next step]"), h("b ok")});
    row("an end at the same address from an older document is not the new load's",
        "ask a; program a; start a; commit a; ask a; program a; end a 404; measure old; end a ok; "
        "measure",
        {h("a cut-off [next step]"), h("a ok")});
    row("a server's redirect belongs to the load",
        "ask a; program a; start a; redirect t; "
        "commit t; end t ok; measure",
        {h("a ok")});
    row("a refresh after the load closed is a load of the page's own",
        "ask a; program a; start a; commit a; end a ok; measure; redirect r; start r; commit r; "
        "end r ok; measure",
        {h("a ok"), h("r ok")});
    row("a refresh while the picture is awaited closes the ended load first",
        "ask a; program a; start a; commit a; end a ok; redirect r; start r; commit r; end r ok; "
        "measure",
        {h("a ok"), h("r ok")});
    row("the page navigating away while it loads cuts its load off",
        "ask a; program a; start a; commit a; page m; start m; commit m; end m ok; measure",
        {h("a cut-off [replaced by the page's own navigation]"), h("m ok")});
    row("a load the engine starts unannounced is the page's own",
        "ask a; program a; start a; commit a; end a ok; measure; start m; commit m; end m ok; "
        "measure",
        {h("a ok"), h("m ok")});
    row("a form's navigation whose start comes after its commit is one load",
        "ask a; program a; start a; commit a; end a ok; measure; page f; redirect g; commit g; "
        "start f; end g ok; measure",
        {h("a ok"), h("f ok")});
    row("a move within the page while it loads is the same load",
        "ask a; program a; start a; commit a; commit pushed; end pushed ok; measure", {h("a ok")});
    row("a move within the page between loads is no load",
        "ask a; program a; start a; commit a; end a ok; measure; commit pushed", {h("a ok")});
    row("a step to a fragment of the page shown ends at once", "ask a#x; commit a#x; measure",
        {h("a#x ok")});
    row("an address that starts nothing fails", "ask j; nothing; measure",
        {h("j failed [no load started]")});
    row("no start after a start is nothing", "ask a; program a; start a; nothing", QStringList(),
        true);
    row("a renderer gone before the commit: the navigation goes on",
        "ask a; program a; start a; gone; commit a; end a ok; measure", {h("a ok")});
    row("a renderer gone after the commit loses the load",
        "ask a; program a; start a; commit a; gone; end a failed",
        {h("a failed [renderer ended (killed)]")});
    row("a renderer gone after the end: the load keeps its outcome",
        "ask a; program a; start a; commit a; end a ok; gone", {h("a ok")});
    row("the end of the run cuts off the load under way", "ask a; program a; start a; endrun",
        {h("a cut-off [run ended]")});
    row("the end of the run closes the ended load with its outcome",
        "ask a; program a; start a; commit a; end a ok; endrun", {h("a ok")});
    row("the end of the run without a load records nothing", "endrun", QStringList());
    row("an error status is an HTTP error with its reason",
        "ask a; program a; start a; commit a; end a 404; measure", {h("a http-error [Not Found]")});
    row("a refused connection fails with the engine's reason",
        "ask a; program a; start a; commit a; end a failed; measure",
        {h("a failed [net::ERR_CONNECTION_REFUSED]")});
    row("an answer without a document ends the load",
        "ask a; program a; start a; end a none; "
        "measure",
        {h("a ok")});
    row("a download is no page", "ask a; program a; start a; end a none; download a; measure",
        {h("a failed [download, not a page (text/csv)]")});
    row("a download of another address is not the load's",
        "ask a; program a; start a; end a none; download b; measure", {h("a ok")});
    row("a download named once the load closed changes nothing",
        "ask a; program a; start a; end a none; measure; download a", {h("a ok")});
    row("a document that stops loading has not ended",
        "ask a; program a; start a; commit a; end a none; download a", QStringList(), true);
    row("an end of a load closed before is dropped",
        "ask a; program a; start a; commit a; end a ok; measure; end a ok; measure; gone",
        {h("a ok")});
    row("events with no load are dropped", "commit x; end x ok; measure; gone; nothing",
        QStringList());
    row("a user that leaves cuts off its load under way for the ramp down",
        "ask a; program a; start a; rampdown", {h("a cut-off [ramp down]")});
    row("the ramp down closes an ended load with its own outcome",
        "ask a; program a; start a; commit a; end a ok; rampdown", {h("a ok")});
    row("a load under way's late end after the ramp down is dropped",
        "ask a; program a; start a; rampdown; commit a; end a ok; measure",
        {h("a cut-off [ramp down]")});
    row("a user that joins again loads as before, not as at the run's end",
        "ask a; program a; start a; rampdown; ask b; program b; start b; commit b; end b ok; "
        "measure",
        {h("a cut-off [ramp down]"), h("b ok")});
}

void TestLoadTracker::orders() {
    QFETCH(QString, events);
    QFETCH(QStringList, closed);
    QFETCH(bool, stillOpen);
    Run run;
    for (const QString& event : events.split(u"; "_s)) {
        run.apply(event);
        run.apply(u"wait 10"_s);
    }
    QCOMPARE(run.closed, closed);
    QCOMPARE(run.tracker.busy(), stillOpen);
    // Exactly once: however the run goes on, nothing closes twice.
    run.tracker.endRun();
    QCOMPARE(run.closed.size(), closed.size() + (stillOpen ? 1 : 0));
    // And each load that closed has one line, in the order they closed.
    run.tracker.flush();
    QCOMPARE(run.lines.size(), run.records.size());
    for (qsizetype i = 0; i < run.lines.size(); ++i) {
        QCOMPARE(run.lines[i].address, run.records[i].address);
        QCOMPARE(run.lines[i].ms, run.records[i].ms);
    }
}

// A load's line waits until its page is left, and then carries the figures read at that
// moment, where they are of its own document; otherwise those of its end. Lines go out in
// the order the loads closed, once each, with the times of the close.
void TestLoadTracker::lines_data() {
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("lines"); // "address outcome lcp"
    const auto row = [](const char* name, const char* events, QStringList lines) {
        QTest::newRow(name) << QString::fromLatin1(events) << lines;
    };
    const auto h = [](const char* rest) { return u"http://h/"_s + QString::fromLatin1(rest); };
    const char* ended = "ask a; program a; start a; commit a; end a ok; measure";

    row("the line waits while the page is shown", ended, {});
    row("the next step reads the page once more",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; final", {h("a ok 900")});
    row("the page's own navigation reads it once more",
        "ask a; program a; start a; commit a; end a ok; measure; page m; final", {h("a ok 900")});
    row("the run's end reads it once more",
        "ask a; program a; start a; commit a; end a ok; measure; endrun; final", {h("a ok 900")});
    row("figures of another document are not the load's",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; final other",
        {h("a ok 300")});
    row("a final read that gives nothing keeps the figures of the end",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; final none",
        {h("a ok 300")});
    row("a load closed in its picture wait takes the figures read as the page is left",
        "ask a; program a; start a; commit a; end a ok; ask b; final", {h("a ok 900")});
    row("an older document's figures are not taken for it",
        "ask a; program a; start a; commit a; end a ok; ask b; final old", {h("a ok -")});
    row("a load cut off meanwhile waits behind the earlier line",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; program b; start b; "
        "ask c; final",
        {h("a ok 900"), h("b cut-off -")});
    row("a failed load has nothing to read: its line goes at once",
        "ask a; program a; start a; commit a; end a failed; measure", {h("a failed -")});
    row("a renderer gone while the line waits: the figures of the end",
        "ask a; program a; start a; commit a; end a ok; measure; gone", {h("a ok 300")});
    row("a renderer gone while the final read is under way",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; gone; final",
        {h("a ok 300")});
    row("a final read that comes late changes nothing",
        "ask a; program a; start a; commit a; end a ok; measure; ask b; final none; "
        "ask c; final late",
        {h("a ok 300"), h("b cut-off -")});
    row("flushed: the figures it has",
        "ask a; program a; start a; commit a; end a ok; measure; flush", {h("a ok 300")});
}

void TestLoadTracker::lines() {
    QFETCH(QString, events);
    QFETCH(QStringList, lines);
    Run run;
    for (const QString& event : events.split(u"; "_s)) {
        run.apply(event);
        run.apply(u"wait 10"_s);
    }
    QStringList got;
    for (qsizetype i = 0; i < run.lines.size(); ++i) {
        const LoadRecord& line = run.lines[i];
        got.append(line.address + u' ' + outcomeName(line.outcome) + u' ' +
                   (line.lcpMs ? QString::number(*line.lcpMs) : u"-"_s));
        // The close's times stay.
        QCOMPARE(line.ms, run.records[i].ms);
        QCOMPARE(line.startMs, run.records[i].startMs);
    }
    QCOMPARE(got, lines);
}

// A journey's step is one line, whatever it loads: the line of its last load (the page it
// reached, with its figures and status), timed from the step's start to that load's end, the
// loads before it folded into it; without a load, a line of its own at the page shown, timed
// to its input or, where it had none, to its end. A step that fails or is cut off says so on
// its line. The line of the step that ends the journey holds the journey's time. Lines go out
// in order, each step's once its step has ended. Every event is 10 ms after the one before.
void TestLoadTracker::steps_data() {
    QTest::addColumn<QString>("events");
    // "#STEP ADDRESS OUTCOME MSms@START [status S] [lcp L] [journey J] [[ERROR]]", "-" for the
    // step of a load outside a journey, START from the first event.
    QTest::addColumn<QStringList>("lines");
    const auto row = [](const char* name, const char* events, QStringList lines) {
        QTest::newRow(name) << QString::fromLatin1(events) << lines;
    };
    row("a step without a load: to its input, at the page shown",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; stepend ok more; "
        "step 2; wait 30; acted; wait 200; stepend ok last; endrun; final",
        {u"#1 a ok 50ms@0 status 200 lcp 900"_s, u"#2 a ok 50ms@80 journey 130"_s});
    row("a step that navigates: from its start to its load's end",
        "step 1; wait 100; acted; ask b; program b; start b; commit b; end b 200; measure; "
        "stepend ok last; endrun; final",
        {u"#1 b ok 170ms@0 status 200 lcp 900 journey 170"_s});
    row("a step with two loads: one line, the later's",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; page b; start b; "
        "commit b; end b 404; measure; stepend ok last; endrun; final; final",
        {u"#1 b http-error 100ms@0 status 404 lcp 900 journey 100 [Not Found]"_s});
    row("a failed step with a load: its reason, the load's figures",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; wait 100; "
        "stepend failed last expected a navigation to http://h/x, the page went elsewhere; "
        "endrun; final",
        {u"#1 a failed 180ms@0 status 200 lcp 900 journey 180 [expected a navigation to "
         u"http://h/x, the page went elsewhere]"_s});
    row("a failed step without a load: to its failure",
        "ask a; program a; start a; commit a; end a 200; measure; step 1; wait 200; "
        "stepend failed last no element matches #x within 200 ms; endrun; final",
        {u"- a ok 40ms@0 status 200 lcp 900"_s,
         u"#1 a failed 220ms@60 journey 220 [no element matches #x within 200 ms]"_s});
    row("the run's end in a step whose load is open: one line, cut off",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; stepend ok more; "
        "step 2; ask b; program b; start b; endrun; final",
        {u"#1 a ok 50ms@0 status 200 lcp 900"_s,
         u"#2 b cut-off 40ms@80 journey 120 [run ended]"_s});
    row("a user leaving in a step whose load is open: one line, cut off",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; stepend ok more; "
        "step 2; ask b; program b; start b; rampdown; final",
        {u"#1 a ok 50ms@0 status 200 lcp 900"_s,
         u"#2 b cut-off 40ms@80 journey 120 [ramp down]"_s});
    row("the run's end in a step whose load waits for its picture: cut off, its figures",
        "step 1; ask a; program a; start a; commit a; end a 200; endrun; final",
        {u"#1 a cut-off 60ms@0 status 200 lcp 900 journey 60 [run ended]"_s});
    row("later steps' lines wait behind one awaiting its page's figures, in order",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; stepend ok more; "
        "step 2; ask b; program b; start b; commit b; end b 200; measure; stepend ok more; "
        "step 3; acted; stepend ok last; expect 0; final; expect 1; endrun; final",
        {u"#1 a ok 50ms@0 status 200 lcp 900"_s, u"#2 b ok 50ms@80 status 200 lcp 900"_s,
         u"#3 b ok 10ms@160 journey 170"_s});
    row("a load the page starts between steps is a line of its own",
        "step 1; ask a; program a; start a; commit a; end a 200; measure; stepend ok more; "
        "page m; start m; commit m; end m 200; measure; step 2; acted; stepend ok last; endrun; "
        "final; final",
        {u"#1 a ok 50ms@0 status 200 lcp 900"_s, u"- m ok 30ms@80 status 200 lcp 900"_s,
         u"#2 m ok 10ms@130 journey 140"_s});
}

void TestLoadTracker::steps() {
    QFETCH(QString, events);
    QFETCH(QStringList, lines);
    Run run;
    for (const QString& event : events.split(u"; "_s)) {
        run.apply(event);
        run.apply(u"wait 10"_s);
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // Nothing more comes out: no step is left open, no folded load has a line of its own.
    run.tracker.endRun();
    run.tracker.flush();
    QStringList got;
    for (const LoadRecord& line : std::as_const(run.lines)) {
        QString text = (line.step ? u"#"_s + QString::number(*line.step) : u"-"_s) + u' ' +
                       line.address.mid(9) + u' ' + outcomeName(line.outcome) + u' ' +
                       QString::number(line.ms) + u"ms@"_s +
                       QString::number(line.startMs - run.wall);
        if (line.status) {
            text += u" status "_s + QString::number(*line.status);
        }
        if (line.lcpMs) {
            text += u" lcp "_s + QString::number(*line.lcpMs);
        }
        if (line.journeyMs) {
            text += u" journey "_s + QString::number(*line.journeyMs);
        }
        if (!line.error.isEmpty()) {
            text += u" ["_s + line.error + u']';
        }
        got.append(text);
        // A step's line names its journey and step; any other line none.
        QCOMPARE(line.journey, line.step ? u"shop"_s : QString());
        QCOMPARE(line.journeySteps, line.step ? std::optional<int>(3) : std::nullopt);
        QCOMPARE(line.stepLabel,
                 line.step ? u"click #s"_s + QString::number(*line.step) : QString());
        QCOMPARE(line.stepType, line.step ? u"click"_s : QString());
    }
    QCOMPARE(got, lines);
}

// A load's times: started when asked (or when the page asked), `ms` to the engine's end; a cut
// to the cut. Figures of the server's document only.
void TestLoadTracker::timesAndFigures() {
    Run run;
    run.apply(u"ask a"_s);
    run.apply(u"program a"_s);
    run.apply(u"wait 40"_s);
    run.apply(u"start a"_s);
    run.apply(u"wait 900"_s);
    run.apply(u"commit a"_s);
    run.apply(u"wait 60"_s);
    run.apply(u"end a 404"_s);
    QCOMPARE(run.ends, 1);
    QCOMPARE(run.commits, 1);
    run.apply(u"wait 300"_s); // the picture and the figures take their time
    run.apply(u"measure"_s);
    QCOMPARE(run.records.size(), 1);
    const LoadRecord& a = run.records[0];
    QCOMPARE(a.startMs, run.wall);
    QCOMPARE(a.ms, 1000);
    QCOMPARE(a.status.value_or(-1), 404);
    QCOMPARE(a.ttfbMs.value_or(-1), 12.0); // the server's own error page: its figures
    QCOMPARE(a.bytes.value_or(-1), 1000);

    // The engine's own page for an error without a body has figures of its own: none kept.
    run.apply(u"ask b"_s);
    run.apply(u"program b"_s);
    run.apply(u"start b"_s);
    run.apply(u"end b 404page"_s);
    run.apply(u"measure"_s);
    QCOMPARE(run.records.size(), 2);
    QCOMPARE(run.records[1].outcome, LoadOutcome::httpError);
    QVERIFY(!run.records[1].ttfbMs && !run.records[1].bytes);

    // Cut off: ms to the cut, no status, no figures.
    run.apply(u"ask c"_s);
    run.apply(u"start c"_s);
    run.apply(u"wait 250"_s);
    run.apply(u"ask d"_s);
    QCOMPARE(run.records.size(), 3);
    QCOMPARE(run.records[2].outcome, LoadOutcome::cutOff);
    QCOMPARE(run.records[2].ms, 250);
    QVERIFY(!run.records[2].status && !run.records[2].ttfbMs);

    // A page's own load starts when the page asked for it, and is recorded at its address.
    run.apply(u"endrun"_s);
    run.apply(u"wait 500"_s);
    const qint64 asked = run.now;
    run.apply(u"page m"_s);
    run.apply(u"wait 100"_s);
    run.apply(u"start m"_s);
    run.apply(u"commit m"_s);
    run.apply(u"end m ok"_s);
    run.apply(u"measure"_s);
    QCOMPARE(run.records.last().address, u"http://h/m"_s);
    QCOMPARE(run.records.last().startMs, run.wall + asked);
    QCOMPARE(run.records.last().ms, 100);
}

// The step that comes while an ended load waits for its picture closes it with its own time,
// not the time of the step.
void TestLoadTracker::pictureWaitKeepsTheEndedLoad() {
    Run run;
    QSignalSpy ended(&run.tracker, &LoadTracker::loadEnded);
    run.apply(u"ask a"_s);
    run.apply(u"program a"_s);
    run.apply(u"start a"_s);
    run.apply(u"wait 950"_s);
    run.apply(u"commit a"_s);
    run.apply(u"end a ok"_s);
    QCOMPARE(ended.size(), 1);
    run.apply(u"wait 50"_s);
    run.apply(u"ask b"_s);
    QCOMPARE(run.records.size(), 1);
    QCOMPARE(run.records[0].outcome, LoadOutcome::ok);
    QCOMPARE(run.records[0].ms, 950);
    QVERIFY(run.records[0].error.isEmpty());
    // The figures of the closed load that come late go nowhere.
    const quint64 late = ended.at(0).at(0).toULongLong();
    run.tracker.measured(late, {});
    QCOMPARE(run.records.size(), 1);
    QVERIFY(run.tracker.busy());
}

QTEST_GUILESS_MAIN(TestLoadTracker)
#include "tst_loadtracker.moc"
