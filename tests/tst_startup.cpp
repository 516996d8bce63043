// Start-up: what the window restores from the settings store and what it records there.
#include "checkbox.h"
#include "harness.h"
#include "settingstable.h"
#include "textnumber.h"
#include "twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot builds its own Harness, starts the program through it, waits for the window to be
// exposed, then checks the form, the fake browser or the store's file.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void firstRun();
    void storedValues_data();
    void storedValues();
    void sizeThatIsNotANumber();
    void badStoredSize_data();
    void badStoredSize();
    void absoluteSiteList();
    void storeThatCannotBeWritten();

private:
    // Lets firstRun compare the whole store's file with one sorted list, so the order of sections
    // and keys in the file does not matter.
    static QStringList storedKeys(const QString& path);
};

// The key lines of the store's file, as "key=value" under their section.
QStringList TestStartup::storedKeys(const QString& path) {
    QFile file(path);
    // A file that is not there yet gives an empty list, so the QTRY_COMPARE in firstRun keeps
    // retrying until the store has been written.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList keys;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(u'[')) {
            // Drops the first and last character of a section line, e.g. "[Vantrel]" gives
            // "Vantrel".
            section = line.mid(1, line.size() - 2);
        } else if (line.contains(u'=')) {
            // Lines without '=' are skipped; a key line keeps its value exactly as written, quotes
            // and blanks included, e.g. Vantrel/Width=" 9600".
            keys.append(section + u'/' + line);
        }
    }
    keys.sort();
    return keys;
}

void TestStartup::firstRun() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));

    // With nothing stored, the outer size is 9600 by 7185 twips, which at 15 twips a pixel is 640
    // by 479 pixels, the same size the storedValues rows expect for these numbers.
    QCOMPARE(form.outerWidth(), 9600.0);
    QCOMPARE(form.outerHeight(), 7185.0);
    QCOMPARE(form.LinkPath->text(), u"links.txt"_s);
    QCOMPARE(form.interval->text(), u"15"_s);
    QCOMPARE(form.CycleUrls->value(), 0);
    // sizeRestored is set even though the store held no size.
    QVERIFY(form.state.sizeRestored);
    QCOMPARE(form.cboAddress->count(), 0);
    QVERIFY(harness.fake().navigations.isEmpty());

    // The store is written after the window first shows, hence the retry. Only these four keys are
    // recorded on a first run: cycle and the site list are not, and both sizes carry a leading
    // blank inside quotes.
    QTRY_COMPARE(storedKeys(harness.store->filePath()),
                 QStringList({u"Application/VanTrel="_s + harness.programFolder() + u"/vantrel"_s,
                              u"Tarnwell/Interval=15"_s, u"Vantrel/Height=\" 7185\""_s,
                              u"Vantrel/Width=\" 9600\""_s}));
}

void TestStartup::storedValues_data() {
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("cycle");
    QTest::addColumn<int>("cycleValue");
    QTest::addColumn<QSize>("outerPixels");
    // outerPixels is width by height: " 12000" and " 6000" twips give 800 by 400 pixels, so
    // leading blanks are read as part of a number.
    QTest::newRow("leading blanks") << u" 6000"_s << u" 12000"_s << u"0"_s << 0 << QSize(800, 400);
    // 9614 twips is about 640.9 pixels and the test expects 641, and 6014.9 is expected to give
    // 401.
    QTest::newRow("fractions floor") << u"6014.9"_s << u"9614"_s << u"0"_s << 0 << QSize(641, 401);
    QTest::newRow("cycle 1") << u"7185"_s << u"9600"_s << u"1"_s << 1 << QSize(640, 479);
    QTest::newRow("cycle 2 greyed") << u"7185"_s << u"9600"_s << u"2"_s << 2 << QSize(640, 479);
    // Halves round to the even neighbour: 1.5 gives 2 and 0.5 gives 0, while 7 and "abc" leave the
    // box unchecked.
    QTest::newRow("cycle 1.5 rounds to even")
        << u"7185"_s << u"9600"_s << u"1.5"_s << 2 << QSize(640, 479);
    QTest::newRow("cycle 0.5 rounds to even")
        << u"7185"_s << u"9600"_s << u"0.5"_s << 0 << QSize(640, 479);
    QTest::newRow("cycle 7") << u"7185"_s << u"9600"_s << u"7"_s << 0 << QSize(640, 479);
    QTest::newRow("cycle abc") << u"7185"_s << u"9600"_s << u"abc"_s << 0 << QSize(640, 479);
}

void TestStartup::storedValues() {
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, cycle);
    QFETCH(int, cycleValue);
    QFETCH(QSize, outerPixels);
    Harness harness;
    const QString app = settings::application;
    // Height and width are stored under sections and keys spelled in different case, so the window
    // must find them without regard to case.
    harness.store->SaveSetting(app, u"Vantrel"_s, u"Height"_s, height);
    harness.store->SaveSetting(app, u"VANTREL"_s, u"width"_s, width);
    settings::write(*harness.store, settings::cycle, cycle);
    // A delay that is not a number is shown as it is stored.
    settings::write(*harness.store, settings::interval, u"4x"_s);
    settings::write(*harness.store, settings::linkList, u"sites.txt"_s);
    harness.writeFile(u"sites.txt"_s, "a\r\nb\r\n");

    harness.program->start();
    FrmBrowser& form = harness.form();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    // frameGeometry includes the window frame, so the stored size is the outer size of the window.
    QCOMPARE(form.frameGeometry().size(), outerPixels);
    QCOMPARE(form.CycleUrls->value(), cycleValue);
    QCOMPARE(form.interval->text(), u"4x"_s);
    QCOMPARE(form.LinkPath->text(), u"sites.txt"_s);
    QCOMPARE(form.cboAddress->count(), 2);
    QCOMPARE(harness.session().currentAddressIndex(), 0);
    QVERIFY(harness.fake().navigations.isEmpty()); // start-up loads no page
}

// A size that is not a number gives 0: the window becomes as small as it can, and the size
// it really has is stored at its first display.
void TestStartup::sizeThatIsNotANumber() {
    Harness harness;
    settings::write(*harness.store, settings::height, u"tall"_s);
    harness.program->start();
    FrmBrowser& form = harness.form();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    // A height of 0 leaves the window at whatever smallest height it can have, well under 200
    // pixels.
    QVERIFY(form.height() < 200);
    QCOMPARE(form.outerWidth(), 9600.0);
    // The real height is written back in the stored form, with a leading blank.
    QTRY_VERIFY(settings::read(*harness.store, settings::height, {}).startsWith(u' '));
}

void TestStartup::badStoredSize_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("width not a number") << settings::width.key << u"xyz"_s;
    QTest::newRow("negative width") << settings::width.key << u"-100"_s;
    QTest::newRow("tiny width") << settings::width.key << u"30"_s;
    QTest::newRow("zero height") << settings::height.key << u"0"_s;
    QTest::newRow("huge width") << settings::width.key << u"1e9"_s;
    QTest::newRow("huge height") << settings::height.key << u"99999999"_s;
    QTest::newRow("beyond any integer") << settings::width.key << u"1e300"_s;
}

// Whatever size is stored, the window is mapped, no larger than the screen shows, and the
// size stored at its first display is one the next start can use.
void TestStartup::badStoredSize() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    Harness harness;
    harness.store->SaveSetting(settings::application, settings::sizeSectionWrite, key, value);
    harness.program->start();
    FrmBrowser& form = harness.form();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    // availableGeometry leaves out the parts of the screen that windows cannot use.
    const QSize screen = form.screen()->availableGeometry().size();
    QVERIFY(form.width() > 0 && form.height() > 0);
    QVERIFY(form.frameGeometry().width() <= screen.width());
    QVERIFY(form.frameGeometry().height() <= screen.height());

    // toFloor yields nothing for text that is not a number, so the QVERIFY below fails if the
    // stored size is not one.
    const auto stored = textnumber::toFloor(
        harness.store->GetSetting(settings::application, settings::sizeSectionRead, key, {}));
    QVERIFY(stored);
    // The upper bound is the available screen size converted to twips on the axis of the key; for
    // example, 1920 pixels is 28800 twips at 15 twips a pixel.
    const double most = key == settings::width.key ? twips::fromPixelsX(screen.width())
                                                   : twips::fromPixelsY(screen.height());
    QVERIFY2(*stored > 0 && *stored <= most, qPrintable(QString::number(*stored)));
}

void TestStartup::absoluteSiteList() {
    Harness harness;
    // An absolute path outside the program folder, with a blank in its name, whose one line
    // "x,y,z" is expected to give three addresses.
    const QString path = harness.writeOutsideFile(u"elsewhere list.txt"_s, "x,y,z");
    settings::write(*harness.store, settings::linkList, path);
    harness.program->start();
    QCOMPARE(harness.form().cboAddress->count(), 3);
}

// The program opens without a store it can write, and says so once.
void TestStartup::storeThatCannotBeWritten() {
    QTemporaryDir dir;
    // A plain file is created where the store expects a folder, so the store has no place to
    // write.
    QFile blocker(dir.path() + u"/file"_s);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Harness harness(nullptr, blocker.fileName());
    harness.program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&harness.form(), 30000));
    // The default delay still shows, so the window opened with defaults.
    QCOMPARE(harness.form().interval->text(), u"15"_s);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
