// Journeys: the reading and checking of Chrome DevTools Recorder recordings, the filling in of
// their placeholders from a row of a --data file, and the reading of that file.
#include "datarows.h"
#include "recording.h"

#include <QBuffer>
#include <QtTest>

using namespace Qt::StringLiterals;
using journey::Recording;
using journey::Step;
using journey::StepType;

// Each slot reads recordings through journey::readRecording, either from JSON written inline or
// from the files under journeys/; the data-file slots feed bytes to journey::readDataRows through
// a QBuffer.
class TestRecording : public QObject {
    Q_OBJECT
private slots:
    void checkoutFixture();
    void missingFixture();
    void everyField();
    void refusals_data();
    void refusals();
    void sizeLimit();
    void withRow();
    void placeholders();
    void dataRows_data();
    void dataRows();
    void rowForWraps();
    void missingColumns();
};

namespace {
// On a refusal the fault is printed and an empty Recording is returned. A test expecting a good
// recording then fails on its own comparisons, with the reason in the log, instead of std::get
// throwing.
Recording read(const QByteArray& json) {
    auto read = journey::readRecording(json);
    if (auto* fault = std::get_if<QString>(&read)) {
        qWarning().noquote() << *fault;
        return {};
    }
    return std::get<Recording>(read);
}

// QFINDTESTDATA finds the file relative to the test. A file that cannot be opened also gives an
// empty Recording, which the comparisons that follow catch.
Recording fixture(const QString& name) {
    const QString path = QFINDTESTDATA(u"journeys/"_s + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "cannot open" << name;
        return {};
    }
    return read(file.readAll());
}

// Labels are in step order, so comparing the whole list catches a step lost, added or reordered in
// one check.
QStringList labels(const Recording& recording) {
    QStringList labels;
    for (const Step& step : recording.steps) {
        labels.append(step.label());
    }
    return labels;
}

// A recording of a navigation and then `step`, step 2.
QByteArray withStep(const QByteArray& step) {
    // The navigate step in front makes the tested step number 2, which is why every step refusal
    // below names step 2.
    return R"({"title": "t", "steps": [{"type": "navigate", "url": "http://x/"}, )" + step + "]}";
}
} // namespace

void TestRecording::checkoutFixture() {
    const Recording r = fixture(u"checkout.json"_s);
    QCOMPARE(r.title, u"Sign in, find the desk lamp and put it in the cart"_s);
    QCOMPARE(r.timeoutMs, 10000);
    QCOMPARE(
        labels(r),
        (QStringList{u"setViewport 1024x768"_s, u"navigate {{base}}/signin"_s,
                     u"click aria/User name"_s, u"change aria/User name"_s, u"change #password"_s,
                     u"click aria/Sign in[role=\"button\"]"_s, u"change #q"_s, u"keyDown Enter"_s,
                     u"keyUp Enter"_s, u"click text/Desk lamp"_s, u"click aria/Add to cart"_s,
                     u"waitForElement #added"_s, u"navigate {{base}}/cart"_s,
                     u"waitForElement .cart-item"_s, u"waitForExpression"_s}));
    // number counts from 1 in file order, the same numbering the refusal messages use.
    for (qsizetype i = 0; i < r.steps.size(); ++i) {
        QCOMPARE(r.steps.at(i).number, i + 1);
        QCOMPARE(r.steps.at(i).target, u"main"_s);
        QCOMPARE(r.timeoutOf(r.steps.at(i)), 10000);
    }
    const Step& user = r.steps.at(2);
    QCOMPARE(user.type, StepType::click);
    QCOMPARE(user.typeName, u"click"_s);
    // Each selector is a list of parts, and the label names the first selector, here aria/User
    // name.
    QCOMPARE(user.selectors, (QList<journey::SelectorPath>{{u"aria/User name"_s}, {u"#user"_s}}));
    QCOMPARE(user.offsetX, 40.0);
    QCOMPARE(user.offsetY, 9.0);
    QCOMPARE(user.button, u"primary"_s);
    // navigation is optional. The keyUp and the Add to cart click below have none either, while
    // the Sign in click, the keyDown and the Desk lamp click each carry a URL.
    QVERIFY(!user.navigation);
    QCOMPARE(r.steps.at(3).value, u"{{user}}"_s);
    QCOMPARE(r.steps.at(4).value, u"{{password}}"_s);
    QCOMPARE(r.steps.at(5).offsetX, 22.5);
    QVERIFY(r.steps.at(5).navigation);
    QCOMPARE(r.steps.at(5).navigation->url, u"{{base}}/account"_s);
    QCOMPARE(r.steps.at(5).navigation->title, QString());
    QCOMPARE(r.steps.at(7).type, StepType::keyDown);
    QCOMPARE(r.steps.at(7).key, u"Enter"_s);
    QCOMPARE(r.steps.at(7).navigation->url, u"{{base}}/search?q=lamp"_s);
    QVERIFY(!r.steps.at(8).navigation);
    QCOMPARE(r.steps.at(9).navigation->url, u"{{base}}/item/lamp"_s);
    QVERIFY(!r.steps.at(10).navigation);
    QCOMPARE(r.steps.at(11).visible, true);
    QCOMPARE(r.steps.at(11).op, u">="_s);
    QCOMPARE(r.steps.at(13).op, u">="_s);
    QCOMPARE(r.steps.at(13).count, 1);
    QVERIFY(!r.steps.at(13).visible);
    QCOMPARE(r.steps.at(14).expression, u"document.querySelectorAll('.cart-item').length >= 1"_s);
    // placeholders() lists each name once and sorted, not in the order the steps use them.
    QCOMPARE(r.placeholders(), (QStringList{u"base"_s, u"password"_s, u"user"_s}));
}

// The recording's timeout of 5000 applies where a step gives none, and a step's own 1500 wins in
// timeoutOf.
void TestRecording::missingFixture() {
    const Recording r = fixture(u"missing.json"_s);
    QCOMPARE(labels(r), (QStringList{u"navigate {{base}}/signin"_s, u"waitForElement #never"_s}));
    QCOMPARE(r.timeoutMs, 5000);
    QCOMPARE(r.timeoutOf(r.steps.at(0)), 5000);
    QCOMPARE(r.steps.at(1).timeoutMs, 1500);
    QCOMPARE(r.timeoutOf(r.steps.at(1)), 1500);
    QCOMPARE(r.steps.at(1).selectors, (QList<journey::SelectorPath>{{u"#never"_s}}));
    QCOMPARE(r.steps.at(1).count, 1);
}

// Each step type with what it may hold, the optional fields given; keys VanTrel does not know
// are passed over.
void TestRecording::everyField() {
    const Recording r = read(R"({
      "title": "every field", "selectorAttribute": "data-test", "somethingNew": {"a": 1},
      "steps": [
        {"type": "setViewport", "width": 1280, "height": 720, "deviceScaleFactor": 2,
         "isMobile": true, "hasTouch": false, "isLandscape": true},
        {"type": "click", "selectors": ["#plain", ["my-app", "pierce/#inner"]], "frame": [0, 2],
         "offsetX": 1.5, "offsetY": 2, "button": "secondary", "deviceType": "pen",
         "duration": 80, "timeout": 700, "unknownKey": true,
         "assertedEvents": [{"type": "somethingElse"}, {"type": "navigation", "title": "T"},
                            {"type": "navigation", "url": "http://second/"}]},
        {"type": "doubleClick", "selectors": [["#d"]], "offsetX": 0, "offsetY": 0},
        {"type": "hover", "selectors": [["#menu"]]},
        {"type": "scroll", "x": 0, "y": 500},
        {"type": "scroll", "selectors": ["#list"], "y": 10},
        {"type": "waitForElement", "selectors": ["li"], "operator": "<", "count": 0,
         "visible": false, "properties": {"value": "x", "nested": {"a": [1, "b"]}},
         "attributes": {"data-state": "open"}},
        {"type": "keyUp", "key": "Shift"},
        {"type": "close"}
      ]})");
    QCOMPARE(r.selectorAttribute, u"data-test"_s);
    // The label is the type plus one detail: the size for setViewport, the first selector for
    // element steps and a scroll given selectors, the key for key steps, and nothing for a scroll
    // without selectors or a close.
    QCOMPARE(labels(r),
             (QStringList{u"setViewport 1280x720"_s, u"click #plain"_s, u"doubleClick #d"_s,
                          u"hover #menu"_s, u"scroll"_s, u"scroll #list"_s, u"waitForElement li"_s,
                          u"keyUp Shift"_s, u"close"_s}));
    const Step& viewport = r.steps.at(0);
    QCOMPARE(viewport.deviceScaleFactor, 2.0);
    QVERIFY(viewport.isMobile && !viewport.hasTouch && viewport.isLandscape);

    const Step& click = r.steps.at(1);
    // A selector given as a plain string becomes a path of one part; an array keeps its parts in
    // order.
    QCOMPARE(click.selectors,
             (QList<journey::SelectorPath>{{u"#plain"_s}, {u"my-app"_s, u"pierce/#inner"_s}}));
    QCOMPARE(click.frame, (QList<int>{0, 2}));
    QCOMPARE(click.button, u"secondary"_s);
    QCOMPARE(click.deviceType, u"pen"_s);
    QCOMPARE(click.duration, 80.0);
    QCOMPARE(click.timeoutMs, 700);
    // With no recording timeout given, timeoutOf returns the step's own 700.
    QCOMPARE(r.timeoutOf(click), 700);
    // The first navigation, the event of another type passed over.
    QVERIFY(click.navigation);
    QCOMPARE(click.navigation->title, u"T"_s);
    QCOMPARE(click.navigation->url, QString());
    QCOMPARE(r.steps.at(1).label(), u"click #plain"_s);
    QCOMPARE(r.steps.at(2).type, StepType::doubleClick);
    // duration and the offsets are optionals, unset when absent, while deviceType is a plain
    // string, empty when absent.
    QVERIFY(!r.steps.at(2).duration);
    QCOMPARE(r.steps.at(2).deviceType, QString());

    // A hover may leave out the offsets that a click must give.
    QVERIFY(!r.steps.at(3).offsetX && !r.steps.at(3).offsetY);
    QVERIFY(r.steps.at(4).selectors.isEmpty());
    // An x of 0 that is given is kept as 0.0, which keeps it apart from the next scroll, where x
    // is left out.
    QCOMPARE(r.steps.at(4).x, 0.0);
    QCOMPARE(r.steps.at(4).y, 500.0);
    QVERIFY(!r.steps.at(5).x);

    const Step& wait = r.steps.at(6);
    QCOMPARE(wait.op, u"<"_s);
    QCOMPARE(wait.count, 0);
    QCOMPARE(wait.visible, false);
    QCOMPARE(wait.properties.value(u"value"_s), QVariant(u"x"_s));
    // properties keep their JSON shape as nested QVariant maps and lists, so the inner array still
    // has its two items.
    QCOMPARE(wait.properties.value(u"nested"_s).toMap().value(u"a"_s).toList().size(), 2);
    // attributes hold strings only; a number there is refused below.
    QCOMPARE(wait.attributes, (QVariantMap{{u"data-state"_s, u"open"_s}}));
    QCOMPARE(r.steps.at(8).type, StepType::close);
}

void TestRecording::refusals_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("fault");
    // row takes a whole file; step takes one step's JSON and wraps it with withStep.
    const auto row = [](const char* name, const QByteArray& json, const QString& fault) {
        QTest::newRow(name) << json << fault;
    };
    const auto step = [&](const char* name, const QByteArray& json, const QString& fault) {
        row(name, withStep(json), fault);
    };

    // The file as a whole.
    row("not JSON", R"({"title": "t", "steps": [)", u"not a recording: not JSON ("_s);
    // An array, a title that is missing or not a string, and steps that are not a non-empty array
    // each refuse the file as a whole under the "not a recording:" prefix.
    row("an array", "[]", u"not a recording: not a JSON object"_s);
    row("no title", R"({"steps": [{"type": "close"}]})", u"not a recording: no title"_s);
    row("a title that is a number", R"({"title": 1, "steps": [{"type": "close"}]})",
        u"not a recording: title is not a string"_s);
    row("selectorAttribute not a string",
        R"({"title": "t", "selectorAttribute": [], "steps": [{"type": "close"}]})",
        u"not a recording: selectorAttribute is not a string"_s);
    row("no steps", R"({"title": "t"})", u"not a recording: no steps array"_s);
    row("steps an object", R"({"title": "t", "steps": {}})", u"not a recording: no steps array"_s);
    row("no step at all", R"({"title": "t", "steps": []})", u"not a recording: no steps"_s);
    // A timeout must be a JSON number. These faults name the recording, not a step, and lack the
    // "not a recording:" prefix.
    row("a timeout in quotes", R"({"title": "t", "timeout": "5000", "steps": [{"type": "close"}]})",
        u"recording timeout is not a number"_s);
    // The range is 1 to 600000 ms inclusive; 0 and 600001 fall just outside it.
    row("a timeout of 0", R"({"title": "t", "timeout": 0, "steps": [{"type": "close"}]})",
        u"recording timeout 0 is not a whole number of ms from 1 to 600000"_s);
    row("a timeout over ten minutes",
        R"({"title": "t", "timeout": 600001, "steps": [{"type": "close"}]})",
        u"recording timeout 600001 is not a whole number of ms from 1 to 600000"_s);

    // What every step has.
    row("a step that is no object", R"({"title": "t", "steps": [3]})", u"step 1: not an object"_s);
    step("a step without a type", R"({"url": "x"})", u"step 2: no type"_s);
    step("a type that is no string", R"({"type": 1})", u"step 2: type is not a string"_s);
    // From here the message heads with the step's type in brackets, even a type that is not known.
    step("an unknown type", R"({"type": "frobnicate"})",
         u"step 2 (frobnicate): unknown step type"_s);
    // customStep and emulateNetworkConditions are known types, but they are refused with their own
    // message, not as unknown.
    step("a custom step", R"({"type": "customStep", "name": "x", "parameters": {}})",
         u"step 2 (customStep): VanTrel cannot run this step"_s);
    step("network conditions",
         R"({"type": "emulateNetworkConditions", "download": 1, "upload": 1, "latency": 1})",
         u"step 2 (emulateNetworkConditions): VanTrel cannot run this step"_s);
    // Only steps on the main page run; a step aimed at another target is refused with that target
    // named.
    step("a popup's step", R"({"type": "close", "target": "https://x/popup"})",
         u"step 2 (close): VanTrel runs the main page only, not target https://x/popup"_s);
    step("a target that is no string", R"({"type": "close", "target": 1})",
         u"step 2 (close): target is not a string"_s);
    step("a step timeout of 0", R"({"type": "close", "timeout": 0})",
         u"step 2 (close): timeout 0 is not a whole number of ms from 1 to 600000"_s);
    // A step timeout must also be whole: 1500.5 is refused even though it lies within range.
    step("a step timeout in fractions", R"({"type": "close", "timeout": 1500.5})",
         u"step 2 (close): timeout 1500.5 is not a whole number of ms from 1 to 600000"_s);
    step("a step timeout in quotes", R"({"type": "close", "timeout": "1500"})",
         u"step 2 (close): timeout is not a number"_s);
    step("assertedEvents an object", R"({"type": "close", "assertedEvents": {}})",
         u"step 2 (close): assertedEvents is not an array"_s);
    // Asserted events are counted from 1 within the step.
    step("an asserted event that is no object", R"({"type": "close", "assertedEvents": [1]})",
         u"step 2 (close): asserted event 1 is not an object"_s);
    step("an asserted event without a type", R"({"type": "close", "assertedEvents": [{}]})",
         u"step 2 (close): asserted event 1: no type"_s);
    step("an asserted url that is no string",
         R"({"type": "close", "assertedEvents": [{"type": "navigation", "url": 5}]})",
         u"step 2 (close): asserted event 1: url is not a string"_s);
    // frame must be an array of whole numbers from 0. A plain 0 is refused as well as a -1 inside
    // the array, while everyField's [0, 2] is taken.
    step("a frame below 0", R"({"type": "hover", "selectors": ["#a"], "frame": [0, -1]})",
         u"step 2 (hover): frame is not an array of frame indexes (whole numbers from 0)"_s);
    step("a frame that is no array", R"({"type": "hover", "selectors": ["#a"], "frame": 0})",
         u"step 2 (hover): frame is not an array of frame indexes (whole numbers from 0)"_s);

    // Selectors.
    step("a click without selectors", R"({"type": "click", "offsetX": 1, "offsetY": 1})",
         u"step 2 (click): no selectors"_s);
    // An empty selectors array is reported the same as none at all.
    step("a click with no selector in them",
         R"({"type": "click", "selectors": [], "offsetX": 1, "offsetY": 1})",
         u"step 2 (click): no selectors"_s);
    step("selectors as a string", R"({"type": "hover", "selectors": "#a"})",
         u"step 2 (hover): selectors is not an array"_s);
    // Selectors are counted from 1. Each is a string or an array of strings, and a bad part is
    // charged to its selector's number.
    step("a selector that is a number", R"({"type": "hover", "selectors": ["#a", 3]})",
         u"step 2 (hover): selector 2 is not a string or an array of strings"_s);
    step("a selector part that is a number", R"({"type": "hover", "selectors": [["#a", 3]]})",
         u"step 2 (hover): selector 1 has a part that is not a string"_s);
    step("a selector of no parts", R"({"type": "hover", "selectors": ["#a", []]})",
         u"step 2 (hover): selector 2 has no parts"_s);
    // A part of only blanks counts as empty.
    step("an empty selector", R"({"type": "hover", "selectors": [["#a", " "]]})",
         u"step 2 (hover): selector 1 has an empty part"_s);
    step("a waitForElement without selectors", R"({"type": "waitForElement"})",
         u"step 2 (waitForElement): no selectors"_s);
    // scroll may leave selectors out, as in everyField, but once they are given they follow the
    // same rules as for other types.
    step("a scroll's selectors, when given, as others'", R"({"type": "scroll", "selectors": []})",
         u"step 2 (scroll): no selectors"_s);

    // Each type's own fields.
    step("a click without offsetX", R"({"type": "click", "selectors": ["#a"], "offsetY": 1})",
         u"step 2 (click): no offsetX"_s);
    // doubleClick needs both offsets, as click does.
    step("a doubleClick without offsetY",
         R"({"type": "doubleClick", "selectors": ["#a"], "offsetX": 1})",
         u"step 2 (doubleClick): no offsetY"_s);
    step("an offset in quotes",
         R"({"type": "click", "selectors": ["#a"], "offsetX": 1, "offsetY": "1"})",
         u"step 2 (click): offsetY is not a number"_s);
    // null is reported as not a number rather than as missing.
    step("an offset null",
         R"({"type": "click", "selectors": ["#a"], "offsetX": null, "offsetY": 1})",
         u"step 2 (click): offsetX is not a number"_s);
    // Offsets that a hover may omit are still checked when given.
    step("a hover's offset in quotes", R"({"type": "hover", "selectors": ["#a"], "offsetX": "1"})",
         u"step 2 (hover): offsetX is not a number"_s);
    // button and deviceType take only the listed names; "left" is not among them.
    step("a button the format has not",
         R"({"type": "click", "selectors": ["#a"], "offsetX": 1, "offsetY": 1, "button": "left"})",
         u"step 2 (click): button must be one of primary, auxiliary, secondary, back, forward"_s);
    step("a device the format has not",
         R"({"type": "click", "selectors": ["#a"], "offsetX": 1, "offsetY": 1, "deviceType": "x"})",
         u"step 2 (click): deviceType must be one of mouse, pen, touch"_s);
    // duration must be 0 or more.
    step("a negative duration",
         R"({"type": "click", "selectors": ["#a"], "offsetX": 1, "offsetY": 1, "duration": -1})",
         u"step 2 (click): duration is less than 0"_s);
    step("a change without value", R"({"type": "change", "selectors": ["#a"]})",
         u"step 2 (change): no value"_s);
    step("a change's value a number", R"({"type": "change", "selectors": ["#a"], "value": 5})",
         u"step 2 (change): value is not a string"_s);
    // The whole message is compared: the value typed is not in it.
    step("a change at fault keeps its value secret",
         R"({"type": "change", "selectors": [], "value": "hunter2"})",
         u"step 2 (change): no selectors"_s);
    step("a navigate without url", R"({"type": "navigate"})", u"step 2 (navigate): no url"_s);
    // A url of only blanks counts as empty; an empty key is refused the same way below.
    step("a navigate to nowhere", R"({"type": "navigate", "url": " "})",
         u"step 2 (navigate): url is empty"_s);
    step("a keyDown without key", R"({"type": "keyDown"})", u"step 2 (keyDown): no key"_s);
    step("a keyUp with an empty key", R"({"type": "keyUp", "key": ""})",
         u"step 2 (keyUp): key is empty"_s);
    // viewport holds every required setViewport field except isLandscape, so the two rows that use
    // it fault only on that flag.
    const QByteArray viewport = R"("type": "setViewport", "width": 800, "height": 600,
        "deviceScaleFactor": 1, "isMobile": false, "hasTouch": false)";
    step("a setViewport without isLandscape", "{" + viewport + "}",
         u"step 2 (setViewport): no isLandscape"_s);
    step("a setViewport's flag in quotes", "{" + viewport + R"(, "isLandscape": "false"})",
         u"step 2 (setViewport): isLandscape is not true or false"_s);
    // width and height must be whole numbers from 1 to 100000.
    step("a width of 0",
         R"({"type": "setViewport", "width": 0, "height": 600, "deviceScaleFactor": 1,
             "isMobile": false, "hasTouch": false, "isLandscape": false})",
         u"step 2 (setViewport): width 0 is not a whole number from 1 to 100000"_s);
    step("a height in fractions",
         R"({"type": "setViewport", "width": 800, "height": 600.5, "deviceScaleFactor": 1,
             "isMobile": false, "hasTouch": false, "isLandscape": false})",
         u"step 2 (setViewport): height 600.5 is not a whole number from 1 to 100000"_s);
    // deviceScaleFactor must lie above 0 and be at most 100, so 0 itself is refused.
    step("a scale of 0",
         R"({"type": "setViewport", "width": 800, "height": 600, "deviceScaleFactor": 0,
             "isMobile": false, "hasTouch": false, "isLandscape": false})",
         u"step 2 (setViewport): deviceScaleFactor 0 is not above 0 and at most 100"_s);
    // Only ==, >=, <=, > and < are taken; != is not.
    step("an operator the format has not",
         R"({"type": "waitForElement", "selectors": ["#a"], "operator": "!="})",
         u"step 2 (waitForElement): operator must be one of ==, >=, <=, >, <"_s);
    // count must be a whole number from 0 to 1000000; 0 itself is allowed, as everyField's
    // waitForElement shows.
    step("a count below 0", R"({"type": "waitForElement", "selectors": ["#a"], "count": -1})",
         u"step 2 (waitForElement): count -1 is not a whole number from 0 to 1000000"_s);
    step("a count in fractions", R"({"type": "waitForElement", "selectors": ["#a"], "count": 1.5})",
         u"step 2 (waitForElement): count 1.5 is not a whole number from 0 to 1000000"_s);
    step("visible in quotes",
         R"({"type": "waitForElement", "selectors": ["#a"], "visible": "true"})",
         u"step 2 (waitForElement): visible is not true or false"_s);
    step("properties an array",
         R"({"type": "waitForElement", "selectors": ["#a"], "properties": []})",
         u"step 2 (waitForElement): properties is not an object"_s);
    // Attribute values must be strings, though properties may hold any JSON value, nested maps and
    // lists included.
    step("an attribute that is a number",
         R"({"type": "waitForElement", "selectors": ["#a"], "attributes": {"size": 3}})",
         u"step 2 (waitForElement): attribute size is not a string"_s);
    step("a waitForExpression without one", R"({"type": "waitForExpression"})",
         u"step 2 (waitForExpression): no expression"_s);
    // scroll's x and y are optional but must be numbers when given.
    step("a scroll to a place in quotes", R"({"type": "scroll", "y": "100"})",
         u"step 2 (scroll): y is not a number"_s);
}

// Each refusal is one line, the step named by number and type where a step is at fault.
void TestRecording::refusals() {
    QFETCH(QByteArray, json);
    QFETCH(QString, fault);
    // readRecording returns either a Recording or the fault text in a std::variant; every row here
    // expects the text.
    const auto read = journey::readRecording(json);
    QVERIFY2(std::holds_alternative<QString>(read), "the recording was taken");
    const QString answer = std::get<QString>(read);
    // Rows ending in "(" are compared only up to there, since the rest of the message comes from
    // the JSON parser. All others must match exactly, so nothing further, such as a typed value,
    // can ride along.
    if (fault.endsWith(u'(')) {
        QVERIFY2(answer.startsWith(fault), qPrintable(answer));
    } else {
        QCOMPARE(answer, fault);
    }
}

void TestRecording::sizeLimit() {
    // Spaces padded after the closing brace keep the JSON valid, so size alone decides: exactly
    // maxRecordingBytes is taken, and one byte more is refused.
    const QByteArray json = R"({"title": "t", "steps": [{"type": "close"}]})";
    QByteArray atLimit = json;
    atLimit.append(journey::maxRecordingBytes - json.size(), ' ');
    const auto read = journey::readRecording(atLimit);
    QVERIFY(std::holds_alternative<Recording>(read));
    QCOMPARE(std::get<Recording>(read).steps.size(), 1);
    const auto over = journey::readRecording(atLimit + ' ');
    QVERIFY(std::holds_alternative<QString>(over));
    QCOMPARE(std::get<QString>(over), u"not a recording: the file is larger than 16 MiB"_s);
}

void TestRecording::withRow() {
    const Recording checkout = fixture(u"checkout.json"_s);
    // A value holding a placeholder itself is not searched again.
    const QHash<QString, QString> row{{u"base"_s, u"http://127.0.0.1:8080"_s},
                                      {u"user"_s, u"ann"_s},
                                      {u"password"_s, u"{{user}}"_s}};
    // Every {{name}} the row holds is replaced, in step URLs, typed values and asserted navigation
    // URLs alike.
    const Recording filled = journey::withRow(checkout, row);
    QCOMPARE(filled.steps.at(1).url, u"http://127.0.0.1:8080/signin"_s);
    QCOMPARE(filled.steps.at(3).value, u"ann"_s);
    QCOMPARE(filled.steps.at(4).value, u"{{user}}"_s);
    QCOMPARE(filled.steps.at(5).navigation->url, u"http://127.0.0.1:8080/account"_s);
    QCOMPARE(filled.steps.at(7).navigation->url, u"http://127.0.0.1:8080/search?q=lamp"_s);
    QCOMPARE(filled.steps.at(12).url, u"http://127.0.0.1:8080/cart"_s);
    // A value with no placeholder passes through unchanged, and no step is added or dropped.
    QCOMPARE(filled.steps.at(6).value, u"lamp"_s);
    QCOMPARE(labels(filled).size(), checkout.steps.size());
    // The recording it was made from is left as it was.
    QCOMPARE(checkout.steps.at(3).value, u"{{user}}"_s);

    // Every string a step holds; blanks inside the braces; names the row has not stay.
    const Recording r = read(R"j({"title": "{{user}}", "steps": [
        {"type": "click", "selectors": [["host-{{ user }}", "#a{{user}}b{{nope}}"], "{{}}"],
         "offsetX": 1, "offsetY": 1,
         "assertedEvents": [{"type": "navigation", "url": "{{base}}/", "title": "Hi {{user}}"}]},
        {"type": "keyDown", "key": "{{key}}"},
        {"type": "waitForExpression", "expression": "f('{{user}}')"},
        {"type": "waitForElement", "selectors": ["#b"], "attributes": {"title": "{{user}}"},
         "properties": {"value": "{{user}}", "deep": {"list": ["{{user}}", 2]}}}]})j");
    const Recording done = journey::withRow(
        r, {{u"user"_s, u"bo"_s}, {u"key"_s, u"Tab"_s}, {u"base"_s, u"http://h"_s}});
    // Only the steps are filled; the title keeps its placeholder.
    QCOMPARE(done.title, u"{{user}}"_s);
    // Several placeholders in one part are each replaced; {{}}, which has no name, is left as
    // written too.
    QCOMPARE(done.steps.at(0).selectors,
             (QList<journey::SelectorPath>{{u"host-bo"_s, u"#abob{{nope}}"_s}, {u"{{}}"_s}}));
    QCOMPARE(done.steps.at(0).navigation->url, u"http://h/"_s);
    QCOMPARE(done.steps.at(0).navigation->title, u"Hi bo"_s);
    QCOMPARE(done.steps.at(1).key, u"Tab"_s);
    QCOMPARE(done.steps.at(2).expression, u"f('bo')"_s);
    QCOMPARE(done.steps.at(3).attributes.value(u"title"_s), QVariant(u"bo"_s));
    QCOMPARE(done.steps.at(3).properties.value(u"value"_s), QVariant(u"bo"_s));
    const QVariantList list =
        done.steps.at(3).properties.value(u"deep"_s).toMap().value(u"list"_s).toList();
    // Strings nested in property lists are filled too; the number 2 comes back as the double 2.0,
    // as JSON numbers do.
    QCOMPARE(list, (QVariantList{u"bo"_s, 2.0}));
    // placeholders() on the result lists only the names left unfilled, and it leaves out the
    // title's {{user}}.
    QCOMPARE(done.placeholders(), QStringList{u"nope"_s});
}

void TestRecording::placeholders() {
    const Recording r = read(R"({"title": "{{title}}", "steps": [
        {"type": "navigate", "url": "{{ base }}/x?a={{a}}&b={{a}}"},
        {"type": "change", "selectors": [["{{z}}", "#c"]], "value": "{{ secret word }}"},
        {"type": "keyDown", "key": "{{k}}", "assertedEvents": [{"type": "navigation", "title": "{{t}}"}]},
        {"type": "waitForElement", "selectors": ["#a"], "properties": {"p": ["{{p}}"]},
         "attributes": {"x": "{{attr}}"}},
        {"type": "waitForExpression", "expression": "{{e}} && {{}} && {{ }}"}]})");
    // Names come from every step string, including selector parts, keys, asserted titles, property
    // lists and attributes. Blanks around a name are trimmed, but those inside it, as in secret
    // word, stay. A name appears once however often it is used. The title's {{title}} and the
    // empty {{}} and {{ }} are not listed, and the list is sorted.
    QCOMPARE(r.placeholders(), (QStringList{u"a"_s, u"attr"_s, u"base"_s, u"e"_s, u"k"_s, u"p"_s,
                                            u"secret word"_s, u"t"_s, u"z"_s}));
}

void TestRecording::dataRows_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("read"); // columns, then each row, joined by " | "; or the fault
    QTest::newRow("CR LF") << QByteArray("user,password\r\nann,a1\r\nbob,b2\r\n")
                           << u"user,password | ann,a1 | bob,b2"_s;
    // A UTF-8 byte order mark is dropped before the header is read, and a last line without a line
    // end still counts.
    QTest::newRow("byte order mark, LF, no last line end")
        << QByteArray("\xEF\xBB\xBFuser,password\nann,a1") << u"user,password | ann,a1"_s;
    // Quoted fields follow CSV: a doubled quote is one quote, and commas and line ends inside
    // quotes belong to the field. bob's empty last field is kept.
    QTest::newRow("quoted: comma, quote, line end")
        << QByteArray("user,note\n\"ann\",\"a, \"\"b\"\"\nc\"\nbob,\n")
        << u"user,note | ann,a, \"b\"\nc | bob,"_s;
    QTest::newRow("empty lines skipped") << QByteArray("\nuser\n\nann\n\n") << u"user | ann"_s;
    // Column names are trimmed but field values are not: " a1 " keeps its blanks.
    QTest::newRow("names trimmed, values as they are")
        << QByteArray(" user , password\nann, a1 \n") << u"user,password | ann, a1 "_s;
    QTest::newRow("UTF-8") << QByteArray("n\xC3\xA4me\nJ\xC3\xBCrgen\n") << u"näme | Jürgen"_s;
    // With nothing but blank lines there is no header, and a header with no row under it is
    // refused too.
    QTest::newRow("empty file") << QByteArray() << u"no header line"_s;
    QTest::newRow("blank lines alone") << QByteArray("\r\n\r\n") << u"no header line"_s;
    QTest::newRow("header alone") << QByteArray("user,password\r\n") << u"no rows"_s;
    QTest::newRow("a row too long")
        << QByteArray("a,b\n1,2\n1,2,3\n") << u"line 3 has 3 fields, the header 2"_s;
    QTest::newRow("a row too short, after a field of two lines")
        << QByteArray("a,b\n\"x\ny\",1\n1\n") << u"line 4 has 1 fields, the header 2"_s;
    QTest::newRow("a column without a name")
        << QByteArray("a,,b\n1,2,3\n") << u"column 2 has no name"_s;
    // Names are compared after trimming, so " a" repeats "a".
    QTest::newRow("a column named twice")
        << QByteArray("a,b, a\n1,2,3\n") << u"column a is named twice"_s;
}

void TestRecording::dataRows() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, read);
    // readDataRows reads from an open QIODevice, so the test bytes go through a read-only QBuffer.
    QBuffer buffer(&csv);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const auto rows = journey::readDataRows(buffer);
    QString answer;
    // A good read is flattened to the same text form as the expected column; a fault is compared
    // as its message.
    if (const auto* data = std::get_if<journey::DataRows>(&rows)) {
        QStringList parts{data->columns.join(u',')};
        for (const QStringList& each : data->rows) {
            parts.append(each.join(u','));
        }
        answer = parts.join(u" | "_s);
    } else {
        answer = std::get<QString>(rows);
    }
    QCOMPARE(answer, read);
}

void TestRecording::rowForWraps() {
    journey::DataRows data;
    // rowFor counts rows from 1 and gives an empty hash when there are no columns or rows.
    QCOMPARE(data.rowFor(1), (QHash<QString, QString>{}));
    data.columns = {u"user"_s, u"password"_s};
    data.rows = {{u"ann"_s, u"a1"_s}, {u"bob"_s, u"b2"_s}, {u"cy"_s, u"c3"_s}};
    const QHash<QString, QString> ann{{u"user"_s, u"ann"_s}, {u"password"_s, u"a1"_s}};
    QCOMPARE(data.rowFor(1), ann);
    QCOMPARE(data.rowFor(2).value(u"user"_s), u"bob"_s);
    QCOMPARE(data.rowFor(3).value(u"user"_s), u"cy"_s);
    // Past the last row it wraps around. With 3 rows, 4 gives row 1 again, and 8 gives row 2,
    // since (8 - 1) mod 3 is 1 as a 0-based index.
    QCOMPARE(data.rowFor(4), ann);
    QCOMPARE(data.rowFor(8).value(u"password"_s), u"b2"_s);
}

void TestRecording::missingColumns() {
    const Recording checkout = fixture(u"checkout.json"_s);
    journey::DataRows data;
    data.columns = {u"user"_s, u"extra"_s};
    data.rows = {{u"ann"_s, u"x"_s}};
    // missingColumns gives the recording's placeholders that are found neither among the data's
    // columns nor in the third argument, sorted. A column that no placeholder uses, like extra, is
    // ignored.
    QCOMPARE(journey::missingColumns(checkout, &data), (QStringList{u"base"_s, u"password"_s}));
    QCOMPARE(journey::missingColumns(checkout, &data, {u"base"_s}), QStringList{u"password"_s});
    // Without a data file, every placeholder is missing unless the third argument supplies it.
    QCOMPARE(journey::missingColumns(checkout, nullptr),
             (QStringList{u"base"_s, u"password"_s, u"user"_s}));
    QCOMPARE(journey::missingColumns(checkout, nullptr, {u"base"_s}),
             (QStringList{u"password"_s, u"user"_s}));
    data.columns = {u"password"_s, u"user"_s, u"base"_s};
    QCOMPARE(journey::missingColumns(checkout, &data), QStringList());
    // missing.json uses no placeholder but base, so supplying base leaves nothing missing.
    QCOMPARE(journey::missingColumns(fixture(u"missing.json"_s), nullptr, {u"base"_s}),
             QStringList());
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
