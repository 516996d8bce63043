// Snapshot names and the capture's failure phases, with a fake browser and clipboard.
#include "browsercontrol.h"
#include "filesizelimit.h"
#include "harness.h"
#include "imageholder.h"
#include "picturebox.h"
#include "snapshot.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestSnapshot : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void names_data();
    void names();
    void capture();
    void browserTooSmall_data();
    void browserTooSmall();
    void heightOf780GivesAnEmptyPicture();
    void failedSaveKeepsTheOlderFile();
    void failedSaveWithoutOlderFile();
    void nameTooLong();
    void fifoInPlaceOfTheSnapshot();
    void directory();

private:
    // Goes through the program's own snapshot object, so each check compares against the path the
    // code under test builds rather than one rebuilt here.
    QString path(const QString& address) const {
        return m_harness->program->snapshot().snapshotPath(address);
    }
    // Rebuilt by init and destroyed by cleanup around every test function, so the clipboard,
    // message and opener records start empty each time; browserTooSmall relies on the clear count
    // starting at 0.
    std::unique_ptr<Harness> m_harness;
};

// Sets an 800 by 600 window and a 9610 by 7980 browser control, the sizes at which capture expects
// a 640 by 480 picture; tests that need a smaller browser overwrite one side after this.
void TestSnapshot::init() {
    m_harness = std::make_unique<Harness>();
    FrmBrowser& form = m_harness->form();
    form.resize(800, 600);
    form.WebControl->setWidth(9610);
    form.WebControl->setHeight(7980);
}

void TestSnapshot::cleanup() {
    // Destroying the harness takes the form with it, so no widget state carries into the next test
    // function.
    m_harness.reset();
}

void TestSnapshot::names_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("web address") << u"proto://server/dir/page.htm"_s
                                 << u"proto~__server_dir_page.htm"_s;
    QTest::newRow("drive path") << u"C:\\pages\\a.htm"_s << u"C~@pages@a.htm"_s;
    // Slashes and real underscores both end as "_", so this address and the next map to the same
    // name and would share one file.
    QTest::newRow("collides 1") << u"proto://a/b/"_s << u"proto~__a_b_"_s;
    QTest::newRow("collides 2") << u"proto://a_b/"_s << u"proto~__a_b_"_s;
    // An empty address gives an empty name, whose path is then just the folder followed by
    // "/.bmp".
    QTest::newRow("empty box") << QString() << QString();
    // None of these characters is rewritten; only colon, slash and backslash are.
    QTest::newRow("left as they are") << u"a?b&c*d|e=f~g@h_i j"_s << u"a?b&c*d|e=f~g@h_i j"_s;
}

void TestSnapshot::names() {
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(Snapshot::snapshotName(address), name);
    // The path is always the program folder, a slash, the name and ".bmp", with no folder of its
    // own per address.
    QCOMPARE(path(address), m_harness->programFolder() + u'/' + name + u".bmp"_s);
}

// The file, the image holder and the clipboard get the same picture, of the canvas's size.
void TestSnapshot::capture() {
    FrmBrowser& form = m_harness->form();
    form.cboAddress->setEditText(u"http://127.0.0.1/x"_s);
    // A returned value that tests false counts as success here, while browserTooSmall checks
    // has_value for a refusal.
    QVERIFY(!m_harness->program->snapshot().dosnapshot());
    const QImage saved(path(u"http://127.0.0.1/x"_s), "BMP");
    QCOMPARE(saved.size(), QSize(640, 480));
    QCOMPARE(form.docbgrd->size(), QSize(640, 480));
    QCOMPARE(form.snapshot->picture(), saved);
    QCOMPARE(m_harness->clipboard.image, saved);
    // Exactly one clear is counted for one capture.
    QCOMPARE(m_harness->clipboard.clears, 1);
    // The picture starts 5 pixels in: the strip's "Site List:" label begins 1 pixel in.
    const QImage window = form.centralWidget()->grab().toImage();
    // Both sample points sit 5 pixels to the right in the window grab, so the offset is constant
    // across the picture, not only at its edge.
    QCOMPARE(saved.pixelColor(0, 10), window.pixelColor(5, 10));
    QCOMPARE(saved.pixelColor(100, 20), window.pixelColor(105, 20));
}

void TestSnapshot::browserTooSmall_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Both sizes are refused, while heightOf780GivesAnEmptyPicture shows that a height of 780 is
    // accepted.
    QTest::newRow("779 twips high") << 9610.0 << 765.0;
    QTest::newRow("9 twips wide") << 0.0 << 7980.0;
}

// Nothing changes, nothing is saved; the menu command says why.
void TestSnapshot::browserTooSmall() {
    QFETCH(double, width);
    QFETCH(double, height);
    FrmBrowser& form = m_harness->form();
    form.WebControl->setWidth(width);
    form.WebControl->setHeight(height);
    form.cboAddress->setEditText(u"small"_s);
    const QSize canvas = form.docbgrd->size();

    // A refusal leaves the canvas, the disk and the clipboard untouched, and the direct call shows
    // no message.
    QVERIFY(m_harness->program->snapshot().dosnapshot().has_value());
    QCOMPARE(form.docbgrd->size(), canvas);
    QVERIFY(!QFile::exists(path(u"small"_s)));
    QCOMPARE(m_harness->clipboard.clears, 0);
    QVERIFY(m_harness->messages.shown.isEmpty());

    // Only the menu command turns the refusal into a message, exactly one, and it still writes no
    // file.
    form.mSnapshot->trigger();
    QCOMPARE(m_harness->messages.shown.size(), 1);
    QVERIFY(!QFile::exists(path(u"small"_s)));
}

void TestSnapshot::heightOf780GivesAnEmptyPicture() {
    FrmBrowser& form = m_harness->form();
    // A height of 780 passes the size check but leaves a canvas of zero height, yet the capture
    // still reports success.
    form.WebControl->setHeight(780);
    form.cboAddress->setEditText(u"flat"_s);
    QVERIFY(!m_harness->program->snapshot().dosnapshot());
    QCOMPARE(form.docbgrd->height(), 0);
    QVERIFY(m_harness->clipboard.image.isNull()); // no picture can be made of no pixels
}

// A save that fails keeps the older file of the same name, which then goes to the clipboard.
void TestSnapshot::failedSaveKeepsTheOlderFile() {
    FrmBrowser& form = m_harness->form();
    form.cboAddress->setEditText(u"page"_s);
    // A 16 by 16 green picture is saved first under the same name, so its size tells it apart from
    // a 640 by 480 capture.
    QImage older(16, 16, QImage::Format_RGB32);
    older.fill(Qt::green);
    QVERIFY(older.save(path(u"page"_s), "BMP"));
    {
        // The limit only lives for this block, so reading the file back afterwards is not affected
        // by it.
        const FileSizeLimit limit(4096); // a full disk
        QVERIFY(!m_harness->program->snapshot().dosnapshot());
    }
    // The file on disk, the clipboard and the image holder all end up holding the older 16 by 16
    // picture.
    QCOMPARE(QImage(path(u"page"_s)).size(), QSize(16, 16));
    QCOMPARE(m_harness->clipboard.image.size(), QSize(16, 16));
    QCOMPARE(form.snapshot->picture().size(), QSize(16, 16));
}

void TestSnapshot::failedSaveWithoutOlderFile() {
    FrmBrowser& form = m_harness->form();
    form.cboAddress->setEditText(u"fresh"_s);
    // The holder and the clipboard are preloaded so the test can see that a failed save with
    // nothing to fall back on empties them.
    form.snapshot->setPicture(QImage(4, 4, QImage::Format_RGB32));
    m_harness->clipboard.image = QImage(4, 4, QImage::Format_RGB32);
    {
        const FileSizeLimit limit(4096);
        QVERIFY(!m_harness->program->snapshot().dosnapshot());
    }
    QVERIFY(!QFile::exists(path(u"fresh"_s)));
    QVERIFY(form.snapshot->picture().isNull());
    QVERIFY(m_harness->clipboard.image.isNull());
    // The clipboard is still cleared once, even though nothing is put on it afterwards.
    QCOMPARE(m_harness->clipboard.clears, 1);
}

// A name the file system refuses (over 255 bytes) fails like any other save: silently.
void TestSnapshot::nameTooLong() {
    FrmBrowser& form = m_harness->form();
    // Seventeen characters of prefix plus 300 'x' give a name well over 255 bytes once colon and
    // slashes are rewritten.
    const QString address = u"http://127.0.0.1/"_s + QString(300, u'x');
    form.cboAddress->setEditText(address);
    // Going through the menu command shows that, unlike a refusal for size, a failed save shows no
    // message.
    form.mSnapshot->trigger();
    QVERIFY(m_harness->messages.shown.isEmpty());
    QVERIFY(!QFile::exists(path(address)));
    QVERIFY(m_harness->clipboard.image.isNull());
}

// A FIFO where the picture would go is neither replaced nor waited on: nothing reads it, the
// save fails at once, and the window goes on.
void TestSnapshot::fifoInPlaceOfTheSnapshot() {
    FrmBrowser& form = m_harness->form();
    form.cboAddress->setEditText(u"page"_s);
    // mkfifo with mode 0600 puts a FIFO at the exact snapshot path; a return of 0 means it was
    // made.
    QCOMPARE(::mkfifo(QFile::encodeName(path(u"page"_s)).constData(), 0600), 0);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_harness->program->snapshot().dosnapshot());
    // Opening a FIFO for writing with no reader can block, so the 2 second bound checks that the
    // capture returned instead of hanging.
    QVERIFY(clock.elapsed() < 2000);
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(path(u"page"_s)).constData(), &status), 0);
    // The path is still a FIFO afterwards, so the capture did not unlink it and write a regular
    // file.
    QVERIFY(S_ISFIFO(status.st_mode));
}

void TestSnapshot::directory() {
    FrmBrowser& form = m_harness->form();
    // The command is triggered twice to show that a second open is not blocked by the first; each
    // call records one entry.
    form.mDirectory->trigger();
    form.mDirectory->trigger();
    QCOMPARE(m_harness->opener.opened.size(), std::size_t(2));
    QCOMPARE(m_harness->opener.opened[0].first, m_harness->programFolder());
    QCOMPARE(m_harness->opener.opened[1].first, m_harness->programFolder());
    QVERIFY(m_harness->messages.shown.isEmpty());
}

QTEST_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
