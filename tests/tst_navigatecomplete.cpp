// A completed navigation: the caption, and the address joining the site list at the top.
#include "harness.h"
#include "navigatecomplete.h"
#include "sitelistlimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestNavigateComplete : public QObject {
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void captionShowsThePreviousLoadTime();
    void insertKeepsTheBoxText();
    void failures_data();
    void failures();
    void errorCountThatIsNotANumber();
};

void TestNavigateComplete::matching_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("added");
    QTest::newRow("equal") << QStringList{u"http://a/"_s, u"http://b/x"_s} << u"http://b/x"_s
                           << false;
    QTest::newRow("contains an entry")
        << QStringList{u"http://site/"_s} << u"http://site/dir/page.htm"_s << false;
    QTest::newRow("entry in the middle") << QStringList{u"site"_s} << u"http://site/"_s << false;
    QTest::newRow("other case") << QStringList{u"http://Site/"_s} << u"http://site/"_s << true;
    QTest::newRow("longer entry") << QStringList{u"http://a/b"_s} << u"http://a/"_s << true;
    QTest::newRow("empty entry") << QStringList{u"x"_s, QString()} << u"http://new/"_s << false;
    QTest::newRow("empty list") << QStringList{} << u"http://first/"_s << true;
}

void TestNavigateComplete::matching() {
    QFETCH(QStringList, entries);
    QFETCH(QString, address);
    QFETCH(bool, added);
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems(entries);
    harness.fake().url = address;
    harness.fake().name = u"Name"_s;

    emit harness.fake().NavigateComplete2();

    QCOMPARE(form.cboAddress->count(), entries.size() + (added ? 1 : 0));
    if (added) {
        QCOMPARE(form.cboAddress->itemText(0), address);
        QCOMPARE(form.cboAddress->itemText(1), entries.value(0));
    }
    QVERIFY(!harness.session().listUpdating());
    QCOMPARE(form.ErrorCount->text(), u"0"_s);
    QVERIFY(harness.messages.shown.isEmpty());
    QVERIFY(harness.fake().navigations.isEmpty()); // inserting does not navigate
}

void TestNavigateComplete::captionShowsThePreviousLoadTime() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.LoadTime->setText(u"12"_s);
    harness.fake().url = u"http://x/"_s;
    harness.fake().name = u"New Page"_s;
    emit harness.fake().NavigateComplete2();
    QCOMPARE(form.caption(), u"New Page - 12 second load"_s);
}

void TestNavigateComplete::insertKeepsTheBoxText() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->setEditText(u"typed"_s);
    harness.fake().url = u"http://x/"_s;
    emit harness.fake().NavigateComplete2();
    QCOMPARE(form.cboAddress->currentText(), u"typed"_s);
}

void TestNavigateComplete::failures_data() {
    QTest::addColumn<bool>("nameFails");
    QTest::addColumn<bool>("urlFails");
    QTest::addColumn<bool>("listFull");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("added");
    QTest::newRow("name") << true << false << false << 1 << true;
    QTest::newRow("address counts as found") << false << true << false << 1 << false;
    QTest::newRow("list full") << false << false << true << 1 << false;
    QTest::newRow("name and address") << true << true << false << 2 << false;
}

// Every failure is shown ("number - description"), counted, and stepped over; the list
// update flag is always cleared.
void TestNavigateComplete::failures() {
    QFETCH(bool, nameFails);
    QFETCH(bool, urlFails);
    QFETCH(bool, listFull);
    QFETCH(int, errors);
    QFETCH(bool, added);
    Harness harness;
    FrmBrowser& form = harness.form();
    FakeBrowser& browser = harness.fake();
    browser.url = u"http://new/"_s;
    browser.name = u"Named"_s;
    if (nameFails) {
        browser.nameFailure = Failure{91, u"Object variable not set"_s};
    }
    if (urlFails) {
        browser.urlFailure = Failure{-2147467259, u"Unspecified error"_s};
    }
    QStringList entries;
    for (int i = 0; listFull && i < maxSiteListEntries; ++i) {
        entries.append(u"x%1"_s.arg(i));
    }
    form.cboAddress->addItems(entries);
    const int before = form.cboAddress->count();

    emit harness.fake().NavigateComplete2();

    QCOMPARE(harness.messages.shown.size(), errors);
    QCOMPARE(form.ErrorCount->text(), QString::number(errors));
    QCOMPARE(form.cboAddress->count(), before + (added ? 1 : 0));
    QVERIFY(!harness.session().listUpdating());
    if (nameFails) {
        QCOMPARE(harness.messages.shown.first(), u"91 - Object variable not set"_s);
    } else {
        QCOMPARE(form.caption(), u"Named - 0 second load"_s);
    }
    if (listFull) {
        QVERIFY(harness.messages.shown.first().startsWith(u"6 - Overflow"_s));
    }
}

void TestNavigateComplete::errorCountThatIsNotANumber() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.fake().nameFailure = Failure{5, u"Invalid call"_s};
    harness.fake().url = u"http://x/"_s;
    form.ErrorCount->setText(u"oops"_s);
    emit harness.fake().NavigateComplete2();
    QCOMPARE(form.ErrorCount->text(), u"1"_s);
    form.ErrorCount->setText(u" 4.7"_s);
    emit harness.fake().NavigateComplete2();
    QCOMPARE(form.ErrorCount->text(), u"5"_s);
}

QTEST_MAIN(TestNavigateComplete)
#include "tst_navigatecomplete.moc"
