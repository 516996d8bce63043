// The address box with a fake browser: what a selection and the Enter key load. Keys and
// clicks go where a person's go: to the focus widget, and to the widget under the mouse.
#include "harness.h"
#include "input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAddressBar : public QObject {
    Q_OBJECT
private slots:
    void enter_data();
    void enter();
    void typedAddressDoesNotJoinTheList();
    void leavingTheBoxLoadsNothing();
    void arrowKeyChoosesAnEntry();
    void pickFromTheDropDown();
    void longAddressLoadsWhole();
    void programSelectionRaisesTheHandler();
    void selectionWhileTheListUpdates();

private:
    // The program shown and active, the list filled, the index set, and the focus in the
    // address box as a click gives it.
    static void prepare(Harness& harness, const QStringList& entries, int shown, qint16 index);
};

void TestAddressBar::prepare(Harness& harness, const QStringList& entries, int shown,
                             qint16 index) {
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems(entries);
    form.cboAddress->setCurrentIndex(shown);
    harness.session().setCurrentAddressIndex(index);
    form.curtime->setText(u"7"_s);
    QVERIFY(input::showActive(&form));
    input::click(form.cboAddress);
    QCOMPARE(QApplication::focusWidget(), form.cboAddress);
}

void TestAddressBar::enter_data() {
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("empty box") << -1 << QString() << int(Qt::Key_Return);
    QTest::newRow("typed address")
        << -1 << u"http://127.0.0.1:9/typed page"_s << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << -1 << u"http://127.0.0.1:9/kp"_s << int(Qt::Key_Enter);
    QTest::newRow("odd characters") << -1 << u"  a,b \"c\" ?&*|= "_s << int(Qt::Key_Return);
    QTest::newRow("the entry already shown") << 0 << u"one"_s << int(Qt::Key_Return);
    QTest::newRow("another entry's text") << 0 << u"three"_s << int(Qt::Key_Return);
}

// Enter loads the box's text unaltered, restarts the counter and the poll, and sets the
// current address index back to 0, whatever the list holds.
void TestAddressBar::enter() {
    QFETCH(int, shown);
    QFETCH(QString, typed);
    QFETCH(int, key);
    Harness harness;
    FrmBrowser& form = harness.form();
    prepare(harness, {u"one"_s, u"two"_s, u"three"_s}, shown, 2);

    input::key(Qt::Key_A, Qt::ControlModifier); // the typing replaces what the box shows
    input::type(typed);
    input::key(static_cast<Qt::Key>(key));

    QCOMPARE(harness.fake().navigations, QStringList{typed});
    QCOMPARE(form.curtime->text(), u"0"_s);
    QVERIFY(form.timTimer->isActive());
    QCOMPARE(harness.session().currentAddressIndex(), 0);
    QCOMPARE(form.cboAddress->count(), 3);
}

void TestAddressBar::typedAddressDoesNotJoinTheList() {
    Harness harness;
    FrmBrowser& form = harness.form();
    prepare(harness, {u"one"_s, u"two"_s}, -1, 0);
    input::type(u"three"_s);
    input::key(Qt::Key_Enter);

    QCOMPARE(harness.fake().navigations, QStringList{u"three"_s});
    QCOMPARE(form.cboAddress->count(), 2);
    QCOMPARE(form.cboAddress->currentText(), u"three"_s);
}

// Typing the text of an entry and moving on to another control chooses nothing.
void TestAddressBar::leavingTheBoxLoadsNothing() {
    Harness harness;
    FrmBrowser& form = harness.form();
    prepare(harness, {u"one"_s, u"two"_s}, 0, 0);
    input::key(Qt::Key_A, Qt::ControlModifier);
    input::type(u"two"_s);
    input::click(form.interval);

    QCOMPARE(QApplication::focusWidget(), form.interval);
    QVERIFY(harness.fake().navigations.isEmpty());
    QCOMPARE(form.curtime->text(), u"7"_s);
}

// The arrow keys step through the list, and each step is a choice that loads its entry; the
// cycle's index stays where it was.
void TestAddressBar::arrowKeyChoosesAnEntry() {
    Harness harness;
    prepare(harness, {u"one"_s, u"two"_s, u"three"_s}, 0, 1);
    input::key(Qt::Key_Down);
    input::key(Qt::Key_Down);

    QCOMPARE(harness.fake().navigations, QStringList({u"two"_s, u"three"_s}));
    QCOMPARE(harness.session().currentAddressIndex(), 1);
}

// Opening the drop-down and choosing with the keyboard loads the entry chosen.
void TestAddressBar::pickFromTheDropDown() {
    Harness harness;
    prepare(harness, {u"one"_s, u"two"_s, u"three"_s}, 0, 1);
    input::key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), Qt::Key_Return);

    QTRY_COMPARE(harness.fake().navigations, QStringList{u"three"_s});
    QCOMPARE(harness.session().currentAddressIndex(), 1);
}

// An address longer than a line edit keeps by default is loaded whole, chosen or confirmed.
void TestAddressBar::longAddressLoadsWhole() {
    Harness harness;
    const QString address = u"http://127.0.0.1/"_s + QString(40000, u'x');
    prepare(harness, {u"short"_s, address}, 0, 0);
    input::key(Qt::Key_Down);
    input::key(Qt::Key_Return);
    QCOMPARE(harness.fake().navigations, QStringList({address, address}));
    QCOMPARE(harness.form().cboAddress->itemText(1), address);
}

// Selecting an entry from the program raises the handler, also for the entry already shown.
void TestAddressBar::programSelectionRaisesTheHandler() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"only"_s});
    harness.session().select(0);
    harness.session().select(0);
    QCOMPARE(harness.fake().navigations, QStringList({u"only"_s, u"only"_s}));
}

void TestAddressBar::selectionWhileTheListUpdates() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"one"_s, u"two"_s});
    form.curtime->setText(u"4"_s);
    harness.session().setListUpdating(true);

    harness.session().select(1);

    QVERIFY(harness.fake().navigations.isEmpty());
    QCOMPARE(form.curtime->text(), u"4"_s);
    QVERIFY(!form.timTimer->isActive());
}

QTEST_MAIN(TestAddressBar)
#include "tst_addressbar.moc"
