// The address box with a fake browser: what a selection and the Enter key load.
#include "harness.h"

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
    void selectionNavigatesWithoutMovingTheIndex();
    void programSelectionRaisesTheHandler();
    void selectionWhileTheListUpdates();
};

void TestAddressBar::enter_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty box") << QString();
    QTest::newRow("typed address") << u"http://127.0.0.1:9/typed page"_s;
    QTest::newRow("odd characters") << u"  a,b \"c\" ?&*|= "_s;
}

// Enter loads the box's text unaltered, restarts the counter and the poll, and sets the
// current address index back to 0.
void TestAddressBar::enter() {
    QFETCH(QString, typed);
    Harness harness;
    FrmBrowser& form = harness.form();
    form.curtime->setText(u"7"_s);
    form.currentAddressIndex = 2;

    form.cboAddress->lineEdit()->setText(typed);
    QTest::keyClick(form.cboAddress->lineEdit(), Qt::Key_Return);

    QCOMPARE(harness.fake().navigations, QStringList{typed});
    QCOMPARE(form.curtime->text(), u"0"_s);
    QVERIFY(form.timTimer->isActive());
    QCOMPARE(form.currentAddressIndex, 0);
}

void TestAddressBar::typedAddressDoesNotJoinTheList() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"one"_s, u"two"_s});
    form.cboAddress->setCurrentIndex(-1);

    QTest::keyClicks(form.cboAddress->lineEdit(), u"three"_s);
    QTest::keyClick(form.cboAddress->lineEdit(), Qt::Key_Enter);

    QCOMPARE(harness.fake().navigations, QStringList{u"three"_s});
    QCOMPARE(form.cboAddress->count(), 2);
    QCOMPARE(form.cboAddress->currentText(), u"three"_s);
}

// A mouse choice of an entry loads it and leaves the cycle's index alone.
void TestAddressBar::selectionNavigatesWithoutMovingTheIndex() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"one"_s, u"two"_s, u"three"_s});
    form.currentAddressIndex = 1;

    form.cboAddress->setCurrentIndex(2);
    emit form.cboAddress->activated(2);

    QCOMPARE(harness.fake().navigations, QStringList{u"three"_s});
    QCOMPARE(form.currentAddressIndex, 1);
}

// Selecting an entry from the program raises the handler, also for the entry already shown.
void TestAddressBar::programSelectionRaisesTheHandler() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"only"_s});
    form.selectAddress(0);
    form.selectAddress(0);
    QCOMPARE(harness.fake().navigations, QStringList({u"only"_s, u"only"_s}));
}

void TestAddressBar::selectionWhileTheListUpdates() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"one"_s, u"two"_s});
    form.curtime->setText(u"4"_s);
    form.listUpdating = true;

    form.selectAddress(1);

    QVERIFY(harness.fake().navigations.isEmpty());
    QCOMPARE(form.curtime->text(), u"4"_s);
    QVERIFY(!form.timTimer->isActive());
}

QTEST_MAIN(TestAddressBar)
#include "tst_addressbar.moc"
