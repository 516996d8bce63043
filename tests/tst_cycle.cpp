// The cycle driver with a fake browser, its clock driven by calling the tick.
#include "checkbox.h"
#include "cycledriver.h"
#include "harness.h"
#include "settingstable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot builds its own Harness, so nothing carries from one test to the next; the helpers
// below only set widgets on the form and call the tick.
class TestCycle : public QObject {
    Q_OBJECT
private slots:
    void stepsThroughTheList();
    void delays_data();
    void delays();
    void counterThatIsNotANumber();
    void emptyList();
    void insertionKeepsTheIndex();
    void mouseChoiceLeavesTheIndex();
    void shorterListWraps();
    void oneEntryReloadsIt();
    void nextAddressByHand();
    void settingsAreStored();
    void delayThatIsNoNumberIsShown();

private:
    // Only adds the entries: the delay, the cycling switch and the counter stay as the harness
    // leaves them, which nextAddressByHand relies on to run with cycling off.
    static void fill(Harness& harness, const QStringList& entries);
    // Fills the list, sets the delay and switches cycling on.
    static void cycle(Harness& harness, const QStringList& entries, const QString& delay);
    // Calls the timer handler directly, so each call is exactly one tick and no test waits on a
    // real clock.
    static void tick(Harness& harness, int times = 1);
};

void TestCycle::fill(Harness& harness, const QStringList& entries) {
    harness.form().cboAddress->addItems(entries);
}

void TestCycle::cycle(Harness& harness, const QStringList& entries, const QString& delay) {
    fill(harness, entries);
    harness.form().interval->setText(delay);
    harness.form().CycleUrls->setValue(1);
}

void TestCycle::tick(Harness& harness, int times) {
    for (int i = 0; i < times; ++i) {
        harness.program->cycle().Timer1_Timer();
    }
}

// Delay 5, three entries: one step every fifth tick, loading 1, 2, 0, 1 with the index shown
// in the caption before each.
void TestCycle::stepsThroughTheList() {
    Harness harness;
    FrmBrowser& form = harness.form();
    cycle(harness, {u"zero"_s, u"one"_s, u"two"_s}, u"5"_s);
    QSignalSpy captions(&form, &QWidget::windowTitleChanged);

    QStringList indexCaptions;
    // Each round is four ticks that leave the counter at 4 with no new load, then a fifth that
    // loads and sets the counter back to 0; the index starts at 0, so the first load is entry 1.
    for (int step = 0; step < 4; ++step) {
        tick(harness, 4);
        QCOMPARE(harness.fake().navigations.size(), step);
        QCOMPARE(form.curtime->text(), u"4"_s);
        tick(harness);
        QCOMPARE(harness.fake().navigations.size(), step + 1);
        QCOMPARE(form.curtime->text(), u"0"_s);
    }
    // Collects the title of every windowTitleChanged signal, in the order they were sent.
    for (const QList<QVariant>& caption : captions) {
        indexCaptions.append(caption.at(0).toString());
    }
    // Captions holding a space are dropped, which leaves only the bare index captions.
    indexCaptions.removeIf([](const QString& c) { return c.contains(u' '); });
    QCOMPARE(harness.fake().navigations, QStringList({u"one"_s, u"two"_s, u"zero"_s, u"one"_s}));
    // The captions read 0, 1, 2, 0 while the loads are one, two, zero, one, because each caption
    // shows the index before that step moves it on.
    QCOMPARE(indexCaptions, QStringList({u"0"_s, u"1"_s, u"2"_s, u"0"_s}));
}

void TestCycle::delays_data() {
    QTest::addColumn<QString>("delay");
    QTest::addColumn<bool>("cycle");
    QTest::addColumn<int>("stepsInSixTicks");
    // With a delay of 2.7, six ticks give three steps, one every second tick, the same as a delay
    // of 2 would.
    QTest::newRow("2.7 compares with 2") << u"2.7"_s << true << 3;
    // A delay of 1 or less, negatives included, steps on every tick.
    QTest::newRow("0 steps every tick") << u"0"_s << true << 6;
    QTest::newRow("1 steps every tick") << u"1"_s << true << 6;
    QTest::newRow("-3 steps every tick") << u"-3"_s << true << 6;
    // The blanks are ignored, so this is a delay of 3: ticks 3 and 6 step.
    QTest::newRow("blanks around") << u" 3 "_s << true << 2;
    // Text that is empty or not a number gives no step at all, however many ticks pass.
    QTest::newRow("empty takes no step") << QString() << true << 0;
    QTest::newRow("letters take no step") << u"abc"_s << true << 0;
    QTest::newRow("cycle off") << u"1"_s << false << 0;
}

void TestCycle::delays() {
    QFETCH(QString, delay);
    QFETCH(bool, cycle);
    QFETCH(int, stepsInSixTicks);
    Harness harness;
    FrmBrowser& form = harness.form();
    fill(harness, {u"a"_s, u"b"_s});
    form.interval->setText(delay);
    form.CycleUrls->setValue(cycle ? 1 : 0);
    tick(harness, 6);
    QCOMPARE(harness.fake().navigations.size(), stepsInSixTicks);
    // When no step is taken, nothing ever resets the counter, so six ticks leave it at 6.
    if (stepsInSixTicks == 0) {
        QCOMPARE(form.curtime->text(), u"6"_s); // the counter rises without limit
    }
}

void TestCycle::counterThatIsNotANumber() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // A counter that is not a number counts as 0, so one tick gives 1.
    form.curtime->setText(u"lots"_s);
    tick(harness);
    QCOMPARE(form.curtime->text(), u"1"_s);
    // " 7.9 " becomes 8 after one tick, not 9, so the fraction is not rounded up before the tick
    // adds one.
    form.curtime->setText(u" 7.9 "_s);
    tick(harness);
    QCOMPARE(form.curtime->text(), u"8"_s);
}

void TestCycle::emptyList() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.interval->setText(u"1"_s);
    form.CycleUrls->setValue(1);
    // With a delay of 1 and an empty list, no tick loads anything, so the counter keeps rising to
    // 3 and the caption only ever shows index 0.
    tick(harness, 3);
    QCOMPARE(form.caption(), u"0"_s);
    QCOMPARE(form.curtime->text(), u"3"_s);
    QVERIFY(harness.fake().navigations.isEmpty());
}

// A navigation adds its address at the top: the entries move down, the index stays, and the
// next step loads the same entry again.
void TestCycle::insertionKeepsTheIndex() {
    Harness harness;
    FrmBrowser& form = harness.form();
    cycle(harness, {u"http://a/"_s, u"http://b/"_s, u"http://c/"_s}, u"1"_s);
    tick(harness);
    QCOMPARE(harness.session().currentAddressIndex(), 1);
    harness.fake().finish(u"http://elsewhere/"_s, u"Elsewhere"_s);
    QCoreApplication::sendPostedEvents(); // the handling of the commit
    QCOMPARE(form.cboAddress->itemText(0), u"http://elsewhere/"_s);
    // The new entry at the top shifts the list to elsewhere, a, b, c, but the index stays at 1.
    QCOMPARE(harness.session().currentAddressIndex(), 1);
    tick(harness);
    QCOMPARE(harness.fake().navigations, QStringList({u"http://b/"_s, u"http://b/"_s}));
}

void TestCycle::mouseChoiceLeavesTheIndex() {
    Harness harness;
    FrmBrowser& form = harness.form();
    cycle(harness, {u"a"_s, u"b"_s, u"c"_s}, u"1"_s);
    tick(harness); // loads b, index 1
    // Setting the index and then emitting activated(0) stands in for a user picking entry a.
    form.cboAddress->setCurrentIndex(0);
    emit form.cboAddress->activated(0); // the user picks a
    tick(harness);
    // The pick loads a, but the cycle's index stays at 1, so the next tick goes on to c.
    QCOMPARE(harness.fake().navigations, QStringList({u"b"_s, u"a"_s, u"c"_s}));
}

void TestCycle::shorterListWraps() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // The stored index 5 lies past the two entries that links.txt is about to give.
    harness.session().setCurrentAddressIndex(5);
    // The entries are separated by CRLF, and x and y are read without the CR.
    harness.writeFile(u"links.txt"_s, "x\r\ny\r\n");
    form.mOpen->trigger();
    // Stepping from index 5 runs past the end of the two-entry list, so it wraps: x is loaded and
    // the index becomes 0.
    form.mNextAddress->trigger();
    QCOMPARE(harness.fake().navigations, QStringList{u"x"_s});
    QCOMPARE(harness.session().currentAddressIndex(), 0);
}

void TestCycle::oneEntryReloadsIt() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // With a delay of 2, four ticks give two loads of the only entry, and the last one resets the
    // counter to 0.
    cycle(harness, {u"only"_s}, u"2"_s);
    tick(harness, 4);
    QCOMPARE(harness.fake().navigations, QStringList({u"only"_s, u"only"_s}));
    QCOMPARE(form.curtime->text(), u"0"_s);
}

// By hand: works with cycling off and touches neither the counter nor the caption.
void TestCycle::nextAddressByHand() {
    Harness harness;
    FrmBrowser& form = harness.form();
    fill(harness, {u"a"_s, u"b"_s});
    // Starting from index 0, the first trigger loads b and the second wraps round to a.
    form.mNextAddress->trigger();
    form.mNextAddress->trigger();
    QCOMPARE(harness.fake().navigations, QStringList({u"b"_s, u"a"_s}));
    QCOMPARE(form.caption(), u"Tarnwell VanTrel"_s);
}

void TestCycle::settingsAreStored() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // The default of "absent" tells a key that was never stored apart from one stored as empty
    // text.
    const auto stored = [&harness](const QString& key) {
        return harness.store->GetSetting(settings::application, settings::mainSection, key,
                                         u"absent"_s);
    };
    // A real mouse click near the box's left edge, so the change comes through the user's path and
    // not through setValue.
    QTest::mouseClick(form.CycleUrls, Qt::LeftButton, {}, QPoint(5, form.CycleUrls->height() / 2));
    QCOMPARE(form.CycleUrls->value(), 1);
    QCOMPARE(stored(settings::cycle.key), u"1"_s);
    form.CycleUrls->setValue(0);
    QCOMPARE(stored(settings::cycle.key), u"0"_s);

    // Every keystroke, the intermediate empty text included.
    form.interval->clear();
    // The cleared text is stored as empty text, not left out as a missing key.
    QCOMPARE(stored(settings::interval.key), QString());
    QTest::keyClicks(form.interval, u"1x"_s);
    QCOMPARE(stored(settings::interval.key), u"1x"_s);
}

// A delay that is no number stops the cycle, and the box says so in the error colour.
void TestCycle::delayThatIsNoNumberIsShown() {
    Harness harness;
    FrmBrowser& form = harness.form();
    // The Base colour is read before any bad delay is typed, so the test can check it comes back
    // afterwards.
    const QColor normal = form.interval->palette().color(QPalette::Base);
    form.interval->setText(u"1x"_s);
    // The colour used for the error state: RGB 255, 192, 192.
    QCOMPARE(form.interval->palette().color(QPalette::Base), QColor(255, 192, 192));
    form.interval->setText(u"3"_s);
    QCOMPARE(form.interval->palette().color(QPalette::Base), normal);
}

QTEST_MAIN(TestCycle)
#include "tst_cycle.moc"
