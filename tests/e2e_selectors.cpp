// The element scripts in the real engine, in the program's own JavaScript world, against pages
// whose layout is known: each kind of selector, shadow roots, frames, alternatives, counting,
// preparing a change, scrolling, and expressions in the page's main world.
#include "e2emain.h"
#include "elementscripts.h"
#include "httpfixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using elementscripts::SelectorPath;
using Selectors = QList<SelectorPath>;

namespace {
// Scripts run here by default (see ask) share the page's document but not its globals; the
// expression tests pass mainWorld so that page globals such as pageFlag are visible to them.
const quint32 programWorld = QWebEngineScript::ApplicationWorld;
const quint32 mainWorld = QWebEngineScript::MainWorld;

// The element an expression of the page names, its box read by the page itself.
QString boxOf(const QString& element) {
    // Builds a self-calling function that evaluates the element expression in parentheses and
    // returns its bounding box as four numbers, which runJavaScript hands back as a QVariantList
    // in the order x, y, width, height.
    return u"(() => { const r = (%1).getBoundingClientRect(); return [r.x, r.y, r.width, "
           u"r.height]; })()"_s.arg(element);
}

bool near(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) < 0.5 && std::abs(a.y() - b.y()) < 0.5 &&
           std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

// Formats a box for failure messages, e.g. QRectF(632, 62, 60, 25) becomes "632,62 60x25".
QString shown(const QRectF& r) {
    return u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

// All slots share one profile and one view made in initTestCase; each slot calls load() first, so
// scrolling, focus and dataset changes from an earlier row never carry into the next.
class TestSelectors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void find_data();
    void find();
    void scrollIntoView();
    void count_data();
    void count();
    void prepareChange_data();
    void prepareChange();
    void scroll();
    void expression_data();
    void expression();
    void expressionIdsStayApart();

private:
    // The page's answer to a script, or an invalid QVariant after 10 s without one.
    QVariant ask(const QString& script, quint32 world = programWorld);
    bool load();

    HttpFixture m_server;
    // The view's page is created on this profile, so the profile has to stay alive as long as the
    // page; cleanupTestCase releases them in that order.
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
};

// The 1024 by 768 view size is what the fixed frame boxes in find_data and the 768 and 384 checks
// in scrollIntoView are measured against.
void TestSelectors::initTestCase() {
    QVERIFY(m_server.listening());
    m_profile = std::make_unique<QWebEngineProfile>();
    m_view = std::make_unique<QWebEngineView>();
    // The page is parented to the view, so resetting m_view deletes it; it uses m_profile rather
    // than the default profile.
    m_view->setPage(new QWebEnginePage(m_profile.get(), m_view.get()));
    m_view->resize(1024, 768);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get(), 30000));
}

void TestSelectors::cleanupTestCase() {
    // The view, and the page it owns, goes first so that no page outlives the profile it was made
    // on.
    m_view.reset();
    m_profile.reset();
}

// Runs a nested event loop that ends on whichever comes first, the script's callback or the 10 s
// timer; on a timeout, answer stays the default invalid QVariant.
QVariant TestSelectors::ask(const QString& script, quint32 world) {
    QVariant answer;
    QEventLoop wait;
    // The loop is the timer's context, so the timeout is dropped once the loop object is gone.
    QTimer::singleShot(10000, &wait, &QEventLoop::quit);
    m_view->page()->runJavaScript(script, world, [&](const QVariant& value) {
        answer = value;
        wait.quit();
    });
    // Blocks here while still delivering events, so the page keeps running and its callback can
    // arrive.
    wait.exec();
    return answer;
}

// Loads /sel/main afresh (its frames too: the load ends after theirs).
bool TestSelectors::load() {
    // The spy exists before load is called, so a loadFinished that comes quickly is not missed.
    QSignalSpy loaded(m_view->page(), &QWebEnginePage::loadFinished);
    m_view->load(QUrl(m_server.url(u"/sel/main"_s)));
    // Needs the first signal's success flag and a complete document; readyState is read in the
    // program's world, which sees the same document.
    return loaded.wait(15000) && loaded.at(0).at(0).toBool() &&
           ask(u"document.readyState"_s).toString() == u"complete"_s;
}

// Each row names the index of the selector path expected to match, its tag, and its box: either
// read from the page through the element expression, or taken from the fixed box column when the
// expression is empty, as it is for elements inside frames.
void TestSelectors::find_data() {
    QTest::addColumn<Selectors>("selectors");
    QTest::addColumn<QList<int>>("frame");
    QTest::addColumn<int>("alternative"); // -1: none found
    QTest::addColumn<QString>("element"); // the page's expression for it, or empty: `box`
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("error");

    // An empty frame path means the top document.
    const QList<int> top;
    const auto byId = [](const char* id) {
        return u"document.getElementById('%1')"_s.arg(QLatin1String(id));
    };
    // Reaches the button through two nested shadow roots with the page's own API, the reference
    // box for the pierce and path rows.
    const QString deepButton = u"document.getElementById('host').shadowRoot.getElementById("
                               u"'inner').shadowRoot.getElementById('deep')"_s;
    const QRectF none;
    QTest::newRow("css") << Selectors{{u"button.primary"_s}} << top << 0 << byId("save") << none
                         << u"button"_s << false;
    QTest::newRow("aria name, the hidden namesake left out")
        << Selectors{{u"aria/Save"_s}} << top << 0 << byId("save") << none << u"button"_s << false;
    // Without a role the first element in document order with that name wins, a heading here; the
    // next row adds a role and gets the button instead.
    QTest::newRow("aria name: the first in order") << Selectors{{u"aria/Checkout"_s}} << top << 0
                                                   << byId("heading") << none << u"h2"_s << false;
    QTest::newRow("aria name with role") << Selectors{{uR"(aria/Checkout[role="button"])"_s}} << top
                                         << 0 << byId("checkout") << none << u"button"_s << false;
    QTest::newRow("aria: label for, textbox")
        << Selectors{{uR"(aria/Email address[role="textbox"])"_s}} << top << 0 << byId("email")
        << none << u"input"_s << false;
    QTest::newRow("aria: wrapping label") << Selectors{{u"aria/Your name"_s}} << top << 0
                                          << byId("name") << none << u"input"_s << false;
    QTest::newRow("aria: placeholder") << Selectors{{u"aria/Search here"_s}} << top << 0
                                       << byId("search") << none << u"input"_s << false;
    QTest::newRow("aria: aria-label, explicit role")
        << Selectors{{uR"(aria/Close dialog[role="button"])"_s}} << top << 0 << byId("close")
        << none << u"div"_s << false;
    QTest::newRow("aria: link") << Selectors{{uR"(aria/Read more[role="link"])"_s}} << top << 0
                                << byId("more") << none << u"a"_s << false;
    // Of the elements holding the text, the innermost one is expected; when the text spans several
    // children, as in the next row, their parent paragraph is.
    QTest::newRow("text: the deepest holder") << Selectors{{u"text/special offer"_s}} << top << 0
                                              << byId("bold") << none << u"b"_s << false;
    QTest::newRow("text across children") << Selectors{{u"text/Some special offer"_s}} << top << 0
                                          << byId("offer") << none << u"p"_s << false;
    QTest::newRow("xpath") << Selectors{{u"xpath///ul[@id='list']/li[2]"_s}} << top << 0
                           << byId("second") << none << u"li"_s << false;
    QTest::newRow("pierce two roots deep")
        << Selectors{{u"pierce/#deep"_s}} << top << 0 << deepButton << none << u"button"_s << false;
    QTest::newRow("pierce: the first in tree order")
        << Selectors{{u"pierce/.deep"_s}} << top << 0
        << u"document.getElementById('host').shadowRoot.querySelector('span')"_s << none
        << u"span"_s << false;
    // A path of several parts searches each part inside the shadow root of the element the
    // previous part found.
    QTest::newRow("a path through two shadow roots")
        << Selectors{{u"#host"_s, u"#inner"_s, u"#deep"_s}} << top << 0 << deepButton << none
        << u"button"_s << false;
    QTest::newRow("a path ending in aria")
        << Selectors{{u"#host"_s, u"#inner"_s, uR"(aria/Deep inside[role="button"])"_s}} << top << 0
        << deepButton << none << u"button"_s << false;
    // #deep lies in #inner's root, not #host's, and the row expects no match: a part is not looked
    // up in roots further down.
    QTest::newRow("a path whose part is in a deeper root")
        << Selectors{{u"#host"_s, u"#deep"_s}} << top << -1 << QString() << none << QString()
        << false;
    QTest::newRow("the first alternative fails, the second matches")
        << Selectors{{u"#nothing"_s}, {uR"(aria/Checkout[role="button"])"_s}} << top << 1
        << byId("checkout") << none << u"button"_s << false;
    // "##bad" is not a valid selector, yet no error is expected because a later alternative
    // matches.
    QTest::newRow("a selector that is none, then one that is")
        << Selectors{{u"##bad"_s}, {u"text/Read more"_s}} << top << 1 << byId("more") << none
        << u"a"_s << false;
    // Every alternative is valid and none matches, including an empty path: the answer is null
    // with no error.
    QTest::newRow("none matches")
        << Selectors{{u"#nothing"_s},        {u"aria/Nobody"_s},     {u"text/nowhere at all"_s},
                     {u"xpath///nothing"_s}, {u"pierce/.nothing"_s}, {}}
        << top << -1 << QString() << none << QString() << false;
    // An error is expected only when every alternative is invalid.
    QTest::newRow("only selectors that are none: said")
        << Selectors{{u"##bad"_s}, {u"xpath/((("_s}, {u"aria/"_s}} << top << -1 << QString() << none
        << QString() << true;
    // The frame at 600, 20 with a 5 px border and 7 px padding; its button at 20, 30; the frame
    // in it at 40, 60 with a 3 px border and 2 px padding; its button at 10, 15.
    QTest::newRow("frame [0]") << Selectors{{u"#inframe"_s}} << QList<int>{0} << 0 << QString()
                               << QRectF(632, 62, 60, 25) << u"button"_s << false;
    // In x, the inner frame starts at 600 + 5 + 7 + 40 = 652 in the view, matching the next row's
    // box, and its button at 652 + 3 + 2 + 10 = 667; the first row's button is at 600 + 5 + 7 + 20
    // = 632.
    QTest::newRow("frame [0, 0]") << Selectors{{u"aria/Innermost"_s}} << QList<int>{0, 0} << 0
                                  << QString() << QRectF(667, 112, 50, 20) << u"button"_s << false;
    QTest::newRow("frame [0]: the second alternative, the frame in it")
        << Selectors{{u"#ininner"_s}, {u"#nested"_s}} << QList<int>{0} << 1 << QString()
        << QRectF(652, 92, 210, 110) << u"iframe"_s << false;
    // A frame index with no frame behind it counts as not found, not as an error.
    QTest::newRow("a frame that is not there") << Selectors{{u"#inframe"_s}} << QList<int>{3} << -1
                                               << QString() << none << QString() << false;
}

void TestSelectors::find() {
    QFETCH(Selectors, selectors);
    QFETCH(QList<int>, frame);
    QFETCH(int, alternative);
    QFETCH(QString, element);
    QFETCH(QRectF, box);
    QFETCH(QString, tag);
    QFETCH(bool, error);
    QVERIFY(load());

    // The last argument false asks for no scrolling; scrollIntoView passes true.
    const QVariant answer = ask(elementscripts::find(selectors, frame, false));
    const auto found = elementscripts::elementOf(answer);
    QCOMPARE(!elementscripts::errorOf(answer).isEmpty(), error);
    if (alternative < 0) {
        QVERIFY2(!found, qPrintable(found ? shown(found->box) : QString()));
        // A miss without an error comes back as a null answer.
        QVERIFY(error || answer.isNull());
        return;
    }
    QVERIFY2(found, qPrintable(elementscripts::errorOf(answer)));
    QCOMPARE(found->alternative, alternative);
    QCOMPARE(found->tag, tag);
    // Every row expected to match is visible in the 768 px view without scrolling.
    QVERIFY(found->visible);
    if (!element.isEmpty()) {
        // The box is read from the page just after the search, so the comparison does not depend
        // on fonts or layout constants.
        const QVariantList rect = ask(boxOf(element)).toList();
        QCOMPARE(rect.size(), 4);
        box =
            QRectF(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(), rect[3].toDouble());
        QVERIFY(!box.isEmpty());
    }
    QVERIFY2(near(found->box, box), qPrintable(shown(found->box) + u" != "_s + shown(box)));
}

// The button 2000 px below the fold is out of sight; found with scrolling, it is in the middle
// of the view, where it is.
void TestSelectors::scrollIntoView() {
    QVERIFY(load());
    const Selectors far = {{u"#far"_s}};
    // Without scrolling the element is found but reported not visible, its top below the 768 px
    // view.
    const auto before = elementscripts::elementOf(ask(elementscripts::find(far, {}, false)));
    QVERIFY(before);
    QVERIFY(!before->visible);
    QVERIFY2(before->box.top() > 768, qPrintable(shown(before->box)));

    // With scrolling it ends up centred: its middle is within 2 px of 384, half the view's height.
    const auto after = elementscripts::elementOf(ask(elementscripts::find(far, {}, true)));
    QVERIFY(after);
    QVERIFY(after->visible);
    QVERIFY2(after->box.top() >= 0 && after->box.bottom() <= 768, qPrintable(shown(after->box)));
    QVERIFY2(std::abs(after->box.center().y() - 384) < 2, qPrintable(shown(after->box)));
    // The page itself moved, not the element, so its box read afresh agrees with the one reported.
    QVERIFY(ask(u"scrollY"_s).toDouble() > 1500);
    const QVariantList rect = ask(boxOf(u"document.getElementById('far')"_s)).toList();
    QCOMPARE(rect.size(), 4);
    QVERIFY(near(after->box, QRectF(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(),
                                    rect[3].toDouble())));
    // #save near the top is now above the view, so visible follows the current viewport and not
    // only style.
    const Selectors save = {{u"#save"_s}};
    const auto above = elementscripts::elementOf(ask(elementscripts::find(save, {}, false)));
    QVERIFY(above);
    QVERIFY(!above->visible);
}

// The count is compared with wanted through satisfies; e.g. "the items shown" counts 2, and 2 >= 3
// is false.
void TestSelectors::count_data() {
    QTest::addColumn<Selectors>("selectors");
    QTest::addColumn<QList<int>>("frame");
    QTest::addColumn<QVariant>("visible"); // a bool, or invalid: either
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QVariantMap>("attributes");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("satisfied");

    const QList<int> top;
    const Selectors items = {{u".item"_s}};
    const Selectors fields = {{u".field"_s}};
    const QVariantMap any;
    // An invalid visible means no visibility filter, so hidden items count as well.
    QTest::newRow("every item, hidden ones too")
        << items << top << QVariant() << any << any << 4 << u"=="_s << 4 << true;
    QTest::newRow("the items shown")
        << items << top << QVariant(true) << any << any << 2 << u">="_s << 3 << false;
    QTest::newRow("the items not shown (display, visibility)")
        << items << top << QVariant(false) << any << any << 2 << u"<="_s << 2 << true;
    QTest::newRow("a property") << fields << top << QVariant() << QVariantMap{{u"value"_s, u"x"_s}}
                                << any << 2 << u">"_s << 1 << true;
    QTest::newRow("an attribute") << fields << top << QVariant() << any
                                  << QVariantMap{{u"data-k"_s, u"a"_s}} << 2 << u"<"_s << 2
                                  << false;
    QTest::newRow("a property and an attribute")
        << fields << top << QVariant() << QVariantMap{{u"value"_s, u"x"_s}}
        << QVariantMap{{u"data-k"_s, u"a"_s}} << 1 << u"=="_s << 1 << true;
    QTest::newRow("a nested property")
        << fields << top << QVariant() << QVariantMap{{u"dataset"_s, QVariantMap{{u"k"_s, u"b"_s}}}}
        << any << 1 << u"=="_s << 1 << true;
    // Nested maps match nested properties: of the items not shown, the one whose style.visibility
    // is "hidden" is the single match.
    QTest::newRow("a nested property and shown")
        << items << top << QVariant(false)
        << QVariantMap{{u"style"_s, QVariantMap{{u"visibility"_s, u"hidden"_s}}}} << any << 1
        << u"=="_s << 1 << true;
    QTest::newRow("the first alternative that matches any")
        << Selectors{{u".nothing"_s}, {u".field"_s}, {u".item"_s}} << top << QVariant() << any
        << any << 3 << u"=="_s << 3 << true;
    // .field already matches, so .item is never tried, and its count after the attribute filter is
    // 0, not a fallback to the next alternative.
    QTest::newRow("the first that matches any, though none passes its filter")
        << Selectors{{u".field"_s}, {u".item"_s}} << top << QVariant() << any
        << QVariantMap{{u"data-k"_s, u"z"_s}} << 0 << u"=="_s << 0 << true;
    QTest::newRow("across shadow roots") << Selectors{{u"pierce/.deep"_s}} << top << QVariant()
                                         << any << any << 2 << u"=="_s << 2 << true;
    QTest::newRow("in a frame") << Selectors{{u"button"_s}} << QList<int>{0} << QVariant(true)
                                << any << any << 1 << u">="_s << 1 << true;
    QTest::newRow("nothing") << Selectors{{u"#nothing"_s}} << top << QVariant() << any << any << 0
                             << u">"_s << 0 << false;
}

void TestSelectors::count() {
    QFETCH(Selectors, selectors);
    QFETCH(QList<int>, frame);
    QFETCH(QVariant, visible);
    QFETCH(QVariantMap, properties);
    QFETCH(QVariantMap, attributes);
    QFETCH(int, count);
    QFETCH(QString, op);
    QFETCH(int, wanted);
    QFETCH(bool, satisfied);
    QVERIFY(load());
    // An invalid QVariant becomes nullopt, which asks for no visibility filter.
    const std::optional<bool> shownOnly =
        visible.isValid() ? std::optional<bool>(visible.toBool()) : std::nullopt;
    const QVariant answer =
        ask(elementscripts::count(selectors, frame, shownOnly, properties, attributes));
    const auto counted = elementscripts::countOf(answer);
    // countOf gives nothing for an error answer, and the error text is then shown.
    QVERIFY2(counted, qPrintable(elementscripts::errorOf(answer)));
    QCOMPARE(*counted, count);
    QCOMPARE(elementscripts::satisfies(*counted, op, wanted), satisfied);
}

// The check column is evaluated after the call, in the program's world, which reads the same
// document state the change left behind.
void TestSelectors::prepareChange_data() {
    QTest::addColumn<Selectors>("selectors");
    QTest::addColumn<QList<int>>("frame");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("check"); // true in the page afterwards

    const QList<int> top;
    QTest::newRow("a text input: focused, its text selected")
        << Selectors{{u"aria/Your name"_s}} << top << QString() << u"type"_s
        << u"document.activeElement.id === 'name' && document.activeElement.selectionStart "
           u"=== 0 && document.activeElement.selectionEnd === 12"_s;
    QTest::newRow("an e-mail input: focused")
        << Selectors{{u"#email"_s}} << top << QString() << u"type"_s
        << u"document.activeElement.id === 'email'"_s;
    QTest::newRow("contenteditable: its words selected")
        << Selectors{{u"#editor"_s}} << top << QString() << u"type"_s
        << u"document.activeElement.id === 'editor' && getSelection().toString() === 'Some "
           u"words'"_s;
    // The page records change and input events in body's dataset; the row wants exactly one input
    // event after the option is chosen.
    QTest::newRow("a select, by value") << Selectors{{u"#size"_s}} << top << u"l"_s << u"selected"_s
                                        << u"document.getElementById('size').value === 'l' && "
                                           u"document.body.dataset.changed === 'size' && "
                                           u"document.body.dataset.inputs === '1'"_s;
    QTest::newRow("a select, by text")
        << Selectors{{u"#size"_s}} << top << u"Medium"_s << u"selected"_s
        << u"document.getElementById('size').value === 'm'"_s;
    // A value holding quotes and a closing script tag has no matching option: the select keeps "s"
    // and no change event fires, so the value reaches the script as data.
    QTest::newRow("a select without the option")
        << Selectors{{u"#size"_s}} << top << u"L'arge\"</script>"_s << u"no option"_s
        << u"document.getElementById('size').value === 's' && document.body.dataset.changed === undefined"_s;
    QTest::newRow("an input in a frame")
        << Selectors{{u"#frameinput"_s}} << QList<int>{0} << QString() << u"type"_s
        << u"frames[0].document.activeElement.id === 'frameinput' && "
           u"frames[0].document.activeElement.selectionEnd === 5"_s;
    // With no element found nothing takes the focus, which stays on body.
    QTest::newRow("no element") << Selectors{{u"#nothing"_s}} << top << u"x"_s << u"none"_s
                                << u"document.activeElement === document.body"_s;
}

void TestSelectors::prepareChange() {
    QFETCH(Selectors, selectors);
    QFETCH(QList<int>, frame);
    QFETCH(QString, value);
    QFETCH(QString, answer);
    QFETCH(QString, check);
    QVERIFY(load());
    QCOMPARE(ask(elementscripts::prepareChange(selectors, frame, value)).toString(), answer);
    QVERIFY2(ask(check).toBool(), qPrintable(check));
}

// The page to a place, an element's content to a place, and nothing where nothing is found.
void TestSelectors::scroll() {
    QVERIFY(load());
    // Empty selectors scroll the page itself, the fourth argument landing as its vertical
    // position.
    QCOMPARE(ask(elementscripts::scroll({}, {}, 0, 500)), QVariant(true));
    QCOMPARE(ask(u"scrollY"_s).toInt(), 500);
    QCOMPARE(ask(elementscripts::scroll({{u"#pane"_s}}, {}, std::nullopt, 300)), QVariant(true));
    QCOMPARE(ask(u"document.getElementById('pane').scrollTop"_s).toInt(), 300);
    // Scrolling the pane's content leaves the page's own position at 500.
    QCOMPARE(ask(u"scrollY"_s).toInt(), 500);
    // With nullopt as the third argument the page still moves vertically, from 500 to 200.
    QCOMPARE(ask(elementscripts::scroll({}, {}, std::nullopt, 200)), QVariant(true));
    QCOMPARE(ask(u"scrollY"_s).toInt(), 200);
    // An element or frame that is not found answers false and leaves the page where it was, as the
    // next check shows.
    QCOMPARE(ask(elementscripts::scroll({{u"#nothing"_s}}, {}, 0, 10)), QVariant(false));
    QCOMPARE(ask(elementscripts::scroll({}, {4}, 0, 10)), QVariant(false));
    QCOMPARE(ask(u"scrollY"_s).toInt(), 200);
}

void TestSelectors::expression_data() {
    QTest::addColumn<QString>("expression");
    // Only the promise resolved after 300 ms is unsettled at the first reading; every other row
    // settles at once.
    QTest::addColumn<bool>("later"); // not settled at the first reading
    QTest::addColumn<bool>("result");
    QTest::newRow("true") << u"1 + 1 === 2"_s << false << true;
    QTest::newRow("false") << u"document.title === 'nope'"_s << false << false;
    QTest::newRow("the page's own global") << u"window.pageFlag === 7"_s << false << true;
    QTest::newRow("a promise resolving true")
        << u"new Promise(r => setTimeout(() => r('yes'), 300))"_s << true << true;
    QTest::newRow("a promise rejected") << u"Promise.reject(new Error('no'))"_s << false << false;
    QTest::newRow("an await") << u"(await Promise.resolve(3)) === 3"_s << false << true;
    QTest::newRow("a throw") << u"(() => { throw new Error('no'); })()"_s << false << false;
    // A syntax error settles as false rather than never settling.
    QTest::newRow("no expression at all") << u"1 +"_s << false << false;
    QTest::newRow("a trailing comment") << u"true // so it is"_s << false << true;
    // The text tries to close the surrounding code early; the test asserts window.broken stays
    // undefined afterwards.
    QTest::newRow("code that would close the script")
        << u"true); window.broken = 1; ((0"_s << false << false;
}

// The expression is started under an id in the page's main world, then its result is read back by
// that id; nullopt means not yet settled.
void TestSelectors::expression() {
    QFETCH(QString, expression);
    QFETCH(bool, later);
    QFETCH(bool, result);
    QVERIFY(load());
    const quint64 id = 42;
    ask(elementscripts::expression(id, expression), mainWorld);
    std::optional<bool> settled =
        elementscripts::expressionOf(ask(elementscripts::expressionResult(id), mainWorld));
    QCOMPARE(!settled, later);
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms for up to 5 s until the result settles.
    while (!settled && waited.elapsed() < 5000) {
        QTest::qWait(50);
        settled =
            elementscripts::expressionOf(ask(elementscripts::expressionResult(id), mainWorld));
    }
    QVERIFY(settled);
    QCOMPARE(*settled, result);
    QCOMPARE(ask(u"window.broken === undefined"_s, mainWorld), QVariant(true));
}

// Ids past a double's exact integers are still told apart.
void TestSelectors::expressionIdsStayApart() {
    QVERIFY(load());
    // 2^53 + 1 is the first integer a double cannot hold; as a double it rounds to 2^53, so two
    // ids kept as doubles would collide.
    const quint64 id = (quint64(1) << 53);
    ask(elementscripts::expression(id, u"false"_s), mainWorld);
    ask(elementscripts::expression(id + 1, u"true"_s), mainWorld);
    QTest::qWait(50);
    QCOMPARE(elementscripts::expressionOf(ask(elementscripts::expressionResult(id), mainWorld)),
             std::optional<bool>(false));
    QCOMPARE(elementscripts::expressionOf(ask(elementscripts::expressionResult(id + 1), mainWorld)),
             std::optional<bool>(true));
    // An id never started reads back as nothing.
    QCOMPARE(elementscripts::expressionOf(ask(elementscripts::expressionResult(7), mainWorld)),
             std::nullopt);
}

VT_E2E_MAIN(TestSelectors)
#include "e2e_selectors.moc"
