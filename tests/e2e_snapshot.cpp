// Snapshots with the real browser: the saved picture holds the page's own pixels.
#include "browsercontrol.h"
#include "checkbox.h"
#include "e2emain.h"
#include "harness.h"
#include "httpfixture.h"
#include "imageholder.h"
#include "snapshot.h"
#include "webenginebrowser.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each test gets a fresh browser and harness from init, which cleanup drops, so no page or
// snapshot carries over between tests.
class TestSnapshotEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captureHoldsThePage();
    void eachSnapshotShowsItsOwnPage();

private:
    void load(const QString& address);
    static QColor pageColor(const QImage& picture);

    HttpFixture m_server;
    std::unique_ptr<Harness> m_harness;
    WebEngineBrowser* m_browser = nullptr;
    // Counts the session's finished downloads since init; load waits for this count to grow.
    int m_downloads = 0;
};

void TestSnapshotEndToEnd::init() {
    m_browser = new WebEngineBrowser;
    m_harness = std::make_unique<Harness>(m_browser);
    m_downloads = 0;
    connect(&m_harness->session(), &Session::downloadComplete, this, [this] { ++m_downloads; });
    FrmBrowser& form = m_harness->form();
    form.show();
    // The form must be exposed before it is sized, and the width is polled until it reaches 800 so
    // that the browser's size below is set on a settled window.
    QVERIFY(QTest::qWaitForWindowExposed(&form, 30000));
    form.resize(800, 600);
    QTRY_COMPARE(form.width(), 800);
    // A browser of 9610 x 7980 twips: a 640 x 480 picture.
    form.WebControl->setWidth(9610);
    form.WebControl->setHeight(7980);
}

void TestSnapshotEndToEnd::cleanup() {
    m_harness.reset();
}

void TestSnapshotEndToEnd::load(const QString& address) {
    // The count is taken before Enter is pressed, so only a download finished after this address
    // was given ends the wait (at most 15 s).
    const int before = m_downloads;
    QLineEdit* box = m_harness->form().cboAddress->lineEdit();
    box->setText(address);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_downloads > before, 15000);
}

// Well inside the browser's area of the picture (the browser starts 48 pixels down).
QColor TestSnapshotEndToEnd::pageColor(const QImage& picture) {
    return picture.pixelColor(300, 300);
}

void TestSnapshotEndToEnd::captureHoldsThePage() {
    const QString address = m_server.page(u"Teal"_s, u"008080"_s);
    load(address);
    m_harness->form().mSnapshot->trigger();

    // The path is derived from the address, so each page has its own saved file.
    const QString path = m_harness->program->snapshot().snapshotPath(address);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QImage saved(path, "BMP");
    QCOMPARE(saved.size(), QSize(640, 480));
    QCOMPARE(pageColor(saved), QColor(0, 128, 128));
    // Both images are converted to RGB32 so that only their pixels are compared, not their
    // formats.
    QCOMPARE(m_harness->clipboard.image.convertToFormat(QImage::Format_RGB32),
             saved.convertToFormat(QImage::Format_RGB32));
    QVERIFY(m_harness->messages.shown.isEmpty());
}

// With "Snapshot" set, each finished load is pictured with its own page, never the one before.
void TestSnapshotEndToEnd::eachSnapshotShowsItsOwnPage() {
    FrmBrowser& form = m_harness->form();
    form.Snapshots->setValue(1);
    const QString red = m_server.page(u"Red"_s, u"ff0000"_s);
    const QString blue = m_server.page(u"Blue"_s, u"0000ff"_s);
    // Even rounds load red and odd ones blue, three of each; a picture left over from the round
    // before would show the other color.
    for (int round = 0; round < 6; ++round) {
        const bool isRed = round % 2 == 0;
        load(isRed ? red : blue);
        const QImage picture = form.snapshot->picture();
        QVERIFY(!picture.isNull());
        QCOMPARE(pageColor(picture), isRed ? QColor(255, 0, 0) : QColor(0, 0, 255));
        // The file saved for this address is checked too, not just the picture held in the form.
        QCOMPARE(pageColor(QImage(m_harness->program->snapshot().snapshotPath(isRed ? red : blue))),
                 isRed ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
}

VT_E2E_MAIN(TestSnapshotEndToEnd)
#include "e2e_snapshot.moc"
