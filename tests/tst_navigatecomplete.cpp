// A completed navigation: the caption, and the address joining the site list at the top.
#include "browsercontrol.h"
#include "cycledriver.h"
#include "harness.h"
#include "loadtracker.h"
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
    void messageDuringTheCommit_data();
    void messageDuringTheCommit();
};

namespace {
// The browser's word that a navigation committed, and the handling that follows once the
// browser has done with it.
void complete(Harness& harness) {
    emit harness.fake().NavigateComplete2();
    QCoreApplication::sendPostedEvents();
}

// A browser whose loads live in the real tracker, as the engine's do: a navigation opens one,
// and the test begins and ends it as the engine would. Its figures are read at once.
class TrackedBrowser final : public Browser {
public:
    TrackedBrowser() {
        connect(&tracker(), &LoadTracker::navigationCommitted, this, [this] {
            shown = tracker().address().toString();
            emit NavigateComplete2();
        });
        connect(&tracker(), &LoadTracker::loadEnded, this,
                [this](quint64 load) { tracker().measured(load, {}); });
        // The page is read once more as it is left; here, at once and with nothing new.
        connect(&tracker(), &LoadTracker::finalWanted, this,
                [this](quint64 load) { tracker().finalMeasured(load, {}); });
    }
    void Navigate(const QString& address) override { tracker().asked(QUrl(address)); }
    Outcome<QString> LocationName() const override {
        if (nameFails) {
            return Failure{91, u"Object variable not set"_s};
        }
        return u"Page"_s;
    }
    Outcome<QString> LocationURL() const override { return shown; }

    // The load under way, begun by the engine, ends well.
    void endWell(const QString& address) {
        tracker().started(QUrl(address));
        LoadTracker::End end;
        end.url = QUrl(address);
        end.succeeded = true;
        end.status = 200;
        tracker().ended(end);
    }

    QString shown;
    bool nameFails = false;
};
} // namespace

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

    complete(harness);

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
    complete(harness);
    QCOMPARE(form.caption(), u"New Page - 12 second load"_s);
}

void TestNavigateComplete::insertKeepsTheBoxText() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->setEditText(u"typed"_s);
    harness.fake().url = u"http://x/"_s;
    complete(harness);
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

    complete(harness);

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
    complete(harness);
    QCOMPARE(form.ErrorCount->text(), u"1"_s);
    form.ErrorCount->setText(u" 4.7"_s);
    complete(harness);
    QCOMPARE(form.ErrorCount->text(), u"5"_s);
}

void TestNavigateComplete::messageDuringTheCommit_data() {
    QTest::addColumn<bool>("listFull");
    QTest::addColumn<QString>("whileOpen");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("list full, the page navigates")
        << true << u"page"_s << QStringList{u"http://h/a ok"_s, u"http://h/b ok"_s};
    QTest::newRow("list full, the renderer ends")
        << true << u"renderer"_s << QStringList{u"http://h/a ok"_s};
    QTest::newRow("name unreadable, a step")
        << false << u"step"_s << QStringList{u"http://h/a ok"_s, u"http://e1/ ok"_s};
}

// A message of the handling of a commit (the list full when the address would join it, a
// name that cannot be read) is open while a step runs, the page navigates, or the renderer
// ends. The load that ended keeps its own line, and the load that comes after it is not ended
// in its place.
void TestNavigateComplete::messageDuringTheCommit() {
    QFETCH(bool, listFull);
    QFETCH(QString, whileOpen);
    QFETCH(QStringList, lines);
    auto* browser = new TrackedBrowser;
    auto* control = new BrowserControl(*browser);
    browser->setParent(control);
    Harness harness(control);
    FrmBrowser& form = harness.form();
    QStringList entries;
    for (int i = 0; i < (listFull ? maxSiteListEntries : 3); ++i) {
        entries.append(u"http://e%1/"_s.arg(i));
    }
    form.cboAddress->addItems(entries);
    browser->nameFails = !listFull;
    QStringList closed;
    QObject::connect(&browser->tracker(), &LoadTracker::lineReady, &form,
                     [&closed](const LoadRecord& record) {
                         closed.append(record.address + u' ' + outcomeName(record.outcome) +
                                       (record.error.isEmpty() ? QString() : u' ' + record.error));
                     });
    bool done = false;
    harness.messages.whileOpen = [&] {
        if (std::exchange(done, true)) {
            return;
        }
        if (whileOpen == u"step"_s) {
            harness.program->cycle().mNextAddress_Click();
        } else if (whileOpen == u"page"_s) {
            browser->tracker().requested(QUrl(u"http://h/b"_s), LoadTracker::Request::page);
        } else {
            browser->tracker().rendererGone(u"crashed"_s);
        }
    };

    browser->Navigate(u"http://h/a"_s);
    browser->endWell(u"http://h/a"_s);
    QCoreApplication::sendPostedEvents();
    QVERIFY(done);
    QCOMPARE(harness.messages.shown.first().left(4), listFull ? u"6 - "_s : u"91 -"_s);
    if (browser->tracker().busy()) {
        browser->endWell(browser->tracker().address().toString());
        QCoreApplication::sendPostedEvents();
    }
    // The page still shown is left: its line follows.
    browser->tracker().endRun();
    QCOMPARE(closed, lines);
}

QTEST_MAIN(TestNavigateComplete)
#include "tst_navigatecomplete.moc"
