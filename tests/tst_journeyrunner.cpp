// A journey run step by step without an engine: a page the test lays out answers the runner's
// questions and takes its input, the fake browser loads, and the real tracker makes the lines.
// The steps come in order, the input lands where the recording says, a step that cannot be
// taken ends the journey with its reason, the run's end cuts the step under way, and no value
// of the user's row is ever written; a session's cycle waits for its journey.
#include "fakebrowser.h"
#include "journeyrunner.h"
#include "keynames.h"
#include "recording.h"
#include "session.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A page laid out by the test: its elements by selector (the first part of a step's first
// alternative), how many each selector counts, its expressions' truths and its lists' options.
// What the runner asks it and the input it gives are logged in order; every answer comes later,
// on the event loop, as a page's does.
class FakePage final : public PageDriver {
public:
    QHash<QString, Element> elements;
    QHash<QString, int> counts;
    QHash<QString, bool> truths;
    QHash<QString, QStringList> options;
    QStringList asked; // the selectors and expressions asked about
    QStringList input; // "click #go 105,207", "type #name Ada", "select #size m", "keyDown Enter"
    int freshVisits = 0;
    // The page's own answer to a mouse step (a link's navigation, say).
    std::function<void(const QString& selector)> onMouse;

    bool takesInput() const override { return true; }
    void find(const journey::Step& step, bool,
              std::function<void(std::optional<Element>)> answer) override {
        const QString selector = selectorOf(step);
        asked.append(selector);
        std::optional<Element> found;
        if (elements.contains(selector)) {
            found = elements.value(selector);
        }
        later([answer, found] { answer(found); });
    }
    void count(const journey::Step& step, std::function<void(std::optional<int>)> answer) override {
        const QString selector = selectorOf(step);
        asked.append(selector);
        const int counted = counts.value(selector);
        later([answer, counted] { answer(counted); });
    }
    void prepareChange(const journey::Step& step, std::function<void(Prepared)> answer) override {
        const QString selector = selectorOf(step);
        Prepared prepared = Prepared::none;
        if (elements.value(selector).select) {
            if (options.value(selector).contains(step.value)) {
                input.append(u"select "_s + selector + u' ' + step.value);
                prepared = Prepared::selected;
            } else {
                prepared = Prepared::noOption;
            }
        } else if (elements.value(selector).editable) {
            m_focused = selector;
            prepared = Prepared::type;
        }
        later([answer, prepared] { answer(prepared); });
    }
    void scroll(const journey::Step&, std::function<void(bool)> answer) override {
        input.append(u"scroll"_s);
        later([answer] { answer(true); });
    }
    void expression(const QString& expression,
                    std::function<void(std::optional<bool>)> answer) override {
        asked.append(expression);
        std::optional<bool> truth;
        if (truths.contains(expression)) {
            truth = truths.value(expression);
        }
        later([answer, truth] { answer(truth); });
    }
    void mouse(const journey::Step& step, QPointF at) override {
        const QString selector = selectorOf(step);
        input.append(u"%1 %2 %3,%4"_s.arg(step.typeName, selector).arg(at.x()).arg(at.y()));
        if (onMouse) {
            onMouse(selector);
        }
    }
    bool key(const QString& name, bool down) override {
        if (!keyNamed(name)) {
            return false;
        }
        input.append((down ? u"keyDown "_s : u"keyUp "_s) + name);
        return true;
    }
    void type(const QString& text) override { input.append(u"type "_s + m_focused + u' ' + text); }
    void setViewport(int width, int height) override {
        input.append(u"viewport %1x%2"_s.arg(width).arg(height));
    }
    void freshVisit() override { ++freshVisits; }

private:
    static QString selectorOf(const journey::Step& step) {
        return step.selectors.isEmpty() ? QString() : step.selectors.first().first();
    }
    template <typename F> void later(F answer) { QTimer::singleShot(0, &m_context, answer); }

    QObject m_context; // answers not given yet go with the page
    QString m_focused;
};

PageDriver::Element shown(QRectF box, bool editable = false, bool select = false) {
    return {0, box, true, editable, select};
}

// A recording of these steps (JSON objects, comma-separated) whose steps time out after
// `timeoutMs`, as the file holds it.
journey::Recording recording(const QByteArray& steps, int timeoutMs) {
    const auto read =
        journey::readRecording(R"({"title": "t", "timeout": )" + QByteArray::number(timeoutMs) +
                               R"(, "steps": [)" + steps + "]}");
    if (const QString* fault = std::get_if<QString>(&read)) {
        qWarning("not a recording: %s", qPrintable(*fault));
        return {};
    }
    return std::get<journey::Recording>(read);
}

// A browser with the page, a runner, and what came of the run.
struct Journey {
    FakeBrowser browser;
    FakePage page;
    JourneyRunner runner{browser, page};
    QList<LoadRecord> lines;
    QStringList started; // "2/5 click #go"
    QList<bool> finished;
    QElapsedTimer clock; // from the start to the journey's end
    qint64 tookMs = -1;

    Journey() {
        browser.pageDriver = &page;
        QObject::connect(&browser.tracker(), &LoadTracker::lineReady,
                         [this](const LoadRecord& line) { lines.append(line); });
        QObject::connect(&runner, &JourneyRunner::stepStarted,
                         [this](int number, int steps, const QString& label) {
                             started.append(u"%1/%2 %3"_s.arg(number).arg(steps).arg(label));
                             // What a step navigates to loads 5 ms later, but for a page that
                             // never does.
                             if (label.startsWith(u"navigate "_s) && !label.contains(u"never"_s)) {
                                 QTimer::singleShot(5, &browser, [this] {
                                     browser.finish(browser.navigations.last(), u"Page"_s);
                                 });
                             }
                         });
        QObject::connect(&runner, &JourneyRunner::finished, [this](bool completed) {
            finished.append(completed);
            tookMs = clock.elapsed();
        });
        // A click on #go takes the page to http://h/next, 10 ms later.
        page.onMouse = [this](const QString& selector) {
            if (selector == u"#go"_s) {
                QTimer::singleShot(10, &browser, [this] {
                    browser.url = u"http://h/next"_s;
                    browser.end();
                });
            }
        };
        page.elements.insert(u"#go"_s, shown({100, 200, 40, 20}));
        page.elements.insert(u"#menu"_s, shown({10, 20, 60, 30}));
        page.elements.insert(u"#name"_s, shown({10, 60, 200, 20}, true));
        page.elements.insert(u"#size"_s, shown({10, 90, 100, 20}, false, true));
        page.elements.insert(u"#hidden"_s, {0, {0, 0, 10, 10}, false, false, false});
        page.options.insert(u"#size"_s, {u"s"_s, u"m"_s, u"l"_s});
        page.counts.insert(u"#menu"_s, 1);
        page.truths.insert(u"window.never"_s, false);
    }
    // Starts `written` with the row's values put in.
    void start(const journey::Recording& written, const QHash<QString, QString>& row = {}) {
        clock.start();
        runner.start(u"j.json"_s, written, journey::withRow(written, row));
    }
};

} // namespace

class TestJourneyRunner : public QObject {
    Q_OBJECT
private slots:
    void stepsInOrderAsAPersonTakesThem();
    void failedStepEndsTheJourney_data();
    void failedStepEndsTheJourney();
    void cutOffInAStep_data();
    void cutOffInAStep();
    void rowValuesAreNeverWritten();
    void sessionCycleWaitsForTheJourney();
};

// Every kind of step, in order, each one line: the mouse at the element's top left plus the
// recorded offset (its middle without one), a change typed into the element readied for it or
// chosen in a list, keys by name, and the waits satisfied.
void TestJourneyRunner::stepsInOrderAsAPersonTakesThem() {
    Journey journey;
    journey.page.counts.insert(u"#done"_s, 2);
    journey.page.truths.insert(u"window.ready"_s, true);
    const journey::Recording written = recording(
        R"({"type": "setViewport", "width": 800, "height": 600, "deviceScaleFactor": 1,
            "isMobile": false, "hasTouch": false, "isLandscape": false},
           {"type": "navigate", "url": "http://h/start"},
           {"type": "click", "selectors": [["#go"]], "offsetX": 5, "offsetY": 7,
            "assertedEvents": [{"type": "navigation", "url": "http://h/next", "title": ""}]},
           {"type": "hover", "selectors": [["#menu"], ["#other"]]},
           {"type": "doubleClick", "selectors": [["#menu"]], "offsetX": 1.5, "offsetY": 2},
           {"type": "change", "selectors": [["#name"]], "value": "{{name}}"},
           {"type": "change", "selectors": [["#size"]], "value": "m"},
           {"type": "keyDown", "key": "Enter"},
           {"type": "keyUp", "key": "Enter"},
           {"type": "scroll", "x": 0, "y": 300},
           {"type": "waitForElement", "selectors": [["#done"]], "count": 2},
           {"type": "waitForExpression", "expression": "window.ready"},
           {"type": "close"})",
        2000);
    QCOMPARE(written.steps.size(), 13);
    journey.start(written, {{u"name"_s, u"Ada"_s}});
    QTRY_COMPARE_WITH_TIMEOUT(journey.finished.size(), 1, 10000);
    QCOMPARE(journey.finished, QList<bool>{true});
    QCOMPARE(journey.page.freshVisits, 1);
    QCOMPARE(journey.browser.navigations, QStringList{u"http://h/start"_s});
    QCOMPARE(journey.page.input,
             (QStringList{u"viewport 800x600"_s, u"click #go 105,207"_s, u"hover #menu 40,35"_s,
                          u"doubleClick #menu 11.5,22"_s, u"type #name Ada"_s, u"select #size m"_s,
                          u"keyDown Enter"_s, u"keyUp Enter"_s, u"scroll"_s}));
    QCOMPARE(journey.started,
             (QStringList{u"1/13 setViewport 800x600"_s, u"2/13 navigate http://h/start"_s,
                          u"3/13 click #go"_s, u"4/13 hover #menu"_s, u"5/13 doubleClick #menu"_s,
                          u"6/13 change #name"_s, u"7/13 change #size"_s, u"8/13 keyDown Enter"_s,
                          u"9/13 keyUp Enter"_s, u"10/13 scroll"_s, u"11/13 waitForElement #done"_s,
                          u"12/13 waitForExpression"_s, u"13/13 close"_s}));
    // One line a step, in order, ok; the journey's time on the last alone.
    QCOMPARE(journey.lines.size(), 13);
    for (qsizetype i = 0; i < journey.lines.size(); ++i) {
        const LoadRecord& line = journey.lines[i];
        QCOMPARE(line.step, std::optional<int>(i + 1));
        QCOMPARE(line.journey, u"j.json"_s);
        QCOMPARE(line.outcome, LoadOutcome::ok);
        QCOMPARE(line.journeyMs.has_value(), i == 12);
    }
    QCOMPARE(journey.lines[1].address, u"http://h/start"_s);
    QCOMPARE(journey.lines[2].address, u"http://h/next"_s); // the page the click went to
    QCOMPARE(journey.lines[3].address, u"http://h/next"_s); // the page shown
    QVERIFY(!journey.runner.running());
}

// A step that cannot be taken fails with its reason, after its timeout where it waits: the
// journey ends there (the step after it is never asked of the page) with the journey's time on
// the failed step's line.
void TestJourneyRunner::failedStepEndsTheJourney_data() {
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("waitsMs"); // at least
    QTest::newRow("a key it does not know") << QByteArray(R"({"type": "keyDown", "key": "Hyper"})")
                                            << u"VanTrel does not know the key Hyper"_s << 0;
    QTest::newRow("an element that never comes")
        << QByteArray(R"({"type": "waitForElement", "selectors": [["#never"]]})")
        << u"no element matches #never within 40 ms"_s << 40;
    QTest::newRow("the step's own timeout")
        << QByteArray(R"({"type": "waitForElement", "selectors": [["#never"]], "timeout": 90})")
        << u"no element matches #never within 90 ms"_s << 90;
    QTest::newRow("too few elements")
        << QByteArray(R"({"type": "waitForElement", "selectors": [["#menu"]], "operator": "==",
                         "count": 3})")
        << u"the elements matching #menu were not == 3 within 40 ms"_s << 40;
    QTest::newRow("an expression that stays false")
        << QByteArray(R"({"type": "waitForExpression", "expression": "window.never"})")
        << u"expression stayed false for 40 ms"_s << 40;
    QTest::newRow("an expression the page cannot answer")
        << QByteArray(R"({"type": "waitForExpression", "expression": "window.unanswered"})")
        << u"expression stayed false for 40 ms"_s << 40;
    QTest::newRow("an asserted navigation that never comes")
        << QByteArray(R"({"type": "click", "selectors": [["#menu"]], "offsetX": 1, "offsetY": 1,
                         "assertedEvents": [{"type": "navigation", "url": "http://h/next",
                         "title": ""}]})")
        << u"expected a navigation to http://h/next, none came"_s << 40;
    QTest::newRow("a navigation elsewhere than asserted")
        << QByteArray(R"({"type": "click", "selectors": [["#go"]], "offsetX": 1, "offsetY": 1,
                         "assertedEvents": [{"type": "navigation", "url": "http://h/other",
                         "title": ""}]})")
        << u"expected a navigation to http://h/other, the page went elsewhere"_s << 0;
    QTest::newRow("a click on an element that never comes")
        << QByteArray(R"({"type": "click", "selectors": [["#gone"]], "offsetX": 1, "offsetY": 1})")
        << u"no element matches #gone within 40 ms"_s << 40;
    QTest::newRow("a hidden element")
        << QByteArray(R"({"type": "hover", "selectors": [["#hidden"]]})")
        << u"#hidden stayed hidden for 40 ms"_s << 40;
    QTest::newRow("a list without the option")
        << QByteArray(R"({"type": "change", "selectors": [["#size"]], "value": "xl"})")
        << u"no option of #size has the value given"_s << 0;
    QTest::newRow("a page that does not load")
        << QByteArray(R"({"type": "navigate", "url": "http://h/never"})")
        << u"the page did not load within 40 ms"_s << 40;
}

void TestJourneyRunner::failedStepEndsTheJourney() {
    QFETCH(QByteArray, step);
    QFETCH(QString, reason);
    QFETCH(int, waitsMs);
    Journey journey;
    const journey::Recording written = recording(
        R"({"type": "setViewport", "width": 800, "height": 600, "deviceScaleFactor": 1,
            "isMobile": false, "hasTouch": false, "isLandscape": false}, )" +
            step + R"(, {"type": "click", "selectors": [["#after"]], "offsetX": 1, "offsetY": 1})",
        40);
    QCOMPARE(written.steps.size(), 3);
    journey.start(written);
    QTRY_COMPARE_WITH_TIMEOUT(journey.finished.size(), 1, 5000);
    QCOMPARE(journey.finished, QList<bool>{false});
    QVERIFY2(journey.tookMs >= waitsMs, qPrintable(QString::number(journey.tookMs)));
    QCOMPARE(journey.started.size(), 2);
    QCOMPARE(journey.lines.size(), 2);
    QCOMPARE(journey.lines[0].outcome, LoadOutcome::ok);
    QVERIFY(!journey.lines[0].journeyMs);
    const LoadRecord& failed = journey.lines[1];
    QCOMPARE(failed.step, std::optional<int>(2));
    QCOMPARE(failed.outcome, LoadOutcome::failed);
    QCOMPARE(failed.error, reason);
    QVERIFY(failed.journeyMs);
    // Nothing of the step after it, nor more lines, however long the page is left.
    QTest::qWait(2 * JourneyRunner::pollMs);
    QVERIFY(!journey.page.asked.contains(u"#after"_s));
    QVERIFY(!journey.page.input.join(u' ').contains(u"#after"_s));
    QCOMPARE(journey.lines.size(), 2);
    QCOMPARE(journey.finished.size(), 1);
}

// The run's end in a step, whether it waits for the page or for its load: one line, cut off,
// with the journey's time, and the page is asked nothing more.
void TestJourneyRunner::cutOffInAStep_data() {
    QTest::addColumn<QByteArray>("step");
    QTest::newRow("waiting for an element")
        << QByteArray(R"({"type": "waitForElement", "selectors": [["#never"]]})");
    QTest::newRow("its load open")
        << QByteArray(R"({"type": "navigate", "url": "http://h/never"})");
}

void TestJourneyRunner::cutOffInAStep() {
    QFETCH(QByteArray, step);
    Journey journey;
    journey.start(recording(R"({"type": "navigate", "url": "http://h/start"}, )" + step, 60000));
    QTRY_COMPARE_WITH_TIMEOUT(journey.started.size(), 2, 5000);
    QTest::qWait(3 * JourneyRunner::pollMs);
    journey.runner.cutOff(LoadTracker::runEnded);
    QCOMPARE(journey.finished, QList<bool>{false});
    QVERIFY(!journey.runner.running());
    journey.browser.endRun();
    QCOMPARE(journey.lines.size(), 2);
    QCOMPARE(journey.lines[1].step, std::optional<int>(2));
    QCOMPARE(journey.lines[1].outcome, LoadOutcome::cutOff);
    QCOMPARE(journey.lines[1].error, u"run ended"_s);
    QVERIFY(journey.lines[1].journeyMs);
    const qsizetype asked = journey.page.asked.size();
    QTest::qWait(3 * JourneyRunner::pollMs);
    QCOMPARE(journey.page.asked.size(), asked);
    QCOMPARE(journey.lines.size(), 2);
    QCOMPARE(journey.finished.size(), 1);
}

// The values of the user's row reach the page, and nothing written: every field of every line,
// the steps' labels and the failure's reason quote the recording as its file holds it.
void TestJourneyRunner::rowValuesAreNeverWritten() {
    Journey journey;
    journey.page.elements.insert(u"#row-user"_s, shown({0, 0, 10, 10}));
    const QHash<QString, QString> row{{u"password"_s, u"Pa55-secret"_s},
                                      {u"user"_s, u"row-user"_s},
                                      {u"key"_s, u"Hyper-secret"_s}};
    journey.start(recording(R"({"type": "change", "selectors": [["#name"]],
                                "value": "{{password}}"},
                               {"type": "hover", "selectors": [["#{{user}}"]]},
                               {"type": "keyDown", "key": "{{key}}"})",
                            2000),
                  row);
    QTRY_COMPARE_WITH_TIMEOUT(journey.finished.size(), 1, 5000);
    // They were given to the page.
    QCOMPARE(journey.page.input,
             (QStringList{u"type #name Pa55-secret"_s, u"hover #row-user 5,5"_s}));
    QCOMPARE(journey.lines.size(), 3);
    QCOMPARE(journey.lines[2].error, u"VanTrel does not know the key {{key}}"_s);
    QStringList written = journey.started;
    for (const LoadRecord& line : std::as_const(journey.lines)) {
        written += line.fields();
    }
    for (const QString& value : row) {
        for (const QString& text : std::as_const(written)) {
            QVERIFY2(!text.contains(value), qPrintable(text));
        }
    }
    QVERIFY(written.contains(u"hover #{{user}}"_s));
}

// A journey entry in the cycle runs to its end however many ticks come meanwhile, and the
// delay then counts from its end.
void TestJourneyRunner::sessionCycleWaitsForTheJourney() {
    FakeBrowser browser;
    FakePage page;
    browser.pageDriver = &page;
    Session session(browser);
    session.loadList({u"http://h/a"_s, u"journey:j.json"_s});
    session.setDelay(u"2"_s);
    session.setCycle(1);
    const auto written = std::make_shared<const journey::Recording>(
        recording(R"({"type": "waitForElement", "selectors": [["#ready"]]})", 60000));
    session.setJourneys([written](const QString& name) -> std::variant<Session::Journey, QString> {
        if (name != u"j.json"_s) {
            return u"no journey "_s + name;
        }
        return Session::Journey{written, written};
    });
    QList<LoadRecord> lines;
    QObject::connect(&browser.tracker(), &LoadTracker::lineReady,
                     [&lines](const LoadRecord& line) { lines.append(line); });
    QSignalSpy ended(&session, &Session::journeyEnded);
    QSignalSpy refused(&session, &Session::journeyRefused);

    session.tick();
    session.tick(); // the delay: the journey's entry
    QVERIFY2(refused.isEmpty(), refused.isEmpty() ? "" : qPrintable(refused[0][0].toString()));
    QVERIFY(session.journeyRunning());
    QCOMPARE(session.seconds(), u"0"_s);
    for (int i = 0; i < 5; ++i) {
        session.tick();
    }
    QCOMPARE(session.seconds(), u"5"_s);
    QVERIFY(session.journeyRunning());
    QVERIFY(browser.navigations.isEmpty());
    QVERIFY(lines.isEmpty());

    page.counts.insert(u"#ready"_s, 1);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 5000);
    QCOMPARE(ended[0][0].toBool(), true);
    QCOMPARE(session.seconds(), u"0"_s);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].outcome, LoadOutcome::ok);
    session.tick();
    QVERIFY(browser.navigations.isEmpty());
    session.tick();
    QCOMPARE(browser.navigations, QStringList{u"http://h/a"_s});
    QCOMPARE(session.seconds(), u"0"_s);
}

QTEST_GUILESS_MAIN(TestJourneyRunner)
#include "tst_journeyrunner.moc"
