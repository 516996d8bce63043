// Layout: the browser and graph follow the window, the size is stored in the normal state,
// the info strip hides and shows, and the size presets.
#include "browsercontrol.h"
#include "harness.h"
#include "layout.h"
#include "picturebox.h"
#include "settingstable.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fitsTheWindow_data();
    void fitsTheWindow();
    void hideAndShow();
    void hideShowWithNegativeSizes();
    void maximizedStoresNothing();
    void minimizedStoresNothing();
    void presetStoresWidthThenHeight();
    void presetWhileMaximized();
    void storedSizeFitsTheScreen();
    void shrinkingLeavesTheMarginBare();

private:
    void setInner(int widthPixels, int heightPixels);
    QRect browserTwips() const;

    std::unique_ptr<Harness> m_harness;
};

void TestLayout::init() {
    m_harness = std::make_unique<Harness>();
    m_harness->program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&m_harness->form(), 30000));
    m_harness->store->writes.clear();
}

void TestLayout::cleanup() {
    m_harness.reset();
}

void TestLayout::setInner(int widthPixels, int heightPixels) {
    FrmBrowser& form = m_harness->form();
    form.resize(widthPixels, heightPixels + form.menuBar()->height());
    QTRY_COMPARE(form.centralWidget()->size(), QSize(widthPixels, heightPixels));
}

QRect TestLayout::browserTwips() const {
    const BrowserControl* browser = m_harness->form().WebControl;
    return QRect(browser->x() * 15, qRound(browser->Top()), qRound(browser->Width()),
                 qRound(browser->Height()));
}

void TestLayout::fitsTheWindow_data() {
    QTest::addColumn<QSize>("inner");    // pixels
    QTest::addColumn<QRect>("browser");  // twips
    QTest::addColumn<int>("graphWidth"); // twips
    QTest::newRow("the window's own client area")
        << QSize(632, 433) << QRect(0, 720, 9420, 5715) << 2375;
    QTest::newRow("larger") << QSize(1000, 700) << QRect(0, 720, 14940, 9720) << 7895;
    // Below 7105 twips of width the graph keeps the width it had.
    QTest::newRow("narrow") << QSize(400, 300) << QRect(0, 720, 5940, 3720) << 2375;
    // Too low for the browser below the strip: its height stays as it was.
    QTest::newRow("low") << QSize(632, 40) << QRect(0, 720, 9420, 5715) << 2375;
}

void TestLayout::fitsTheWindow() {
    QFETCH(QSize, inner);
    QFETCH(QRect, browser);
    QFETCH(int, graphWidth);
    setInner(632, 433);
    setInner(inner.width(), inner.height());
    QCOMPARE(browserTwips(), browser);
    QCOMPARE(m_harness->form().LoadGraph->width(), qRound(graphWidth / 15.0));
}

void TestLayout::hideAndShow() {
    setInner(632, 433);
    FrmBrowser& form = m_harness->form();
    form.HitCount->setText(u"42"_s);
    m_harness->store->writes.clear();
    form.mhideshow->trigger();
    QVERIFY(m_harness->store->writes.isEmpty()); // hiding stores nothing
    QCOMPARE(browserTwips(), QRect(0, 0, 9420, 6435));
    QVERIFY(form.picAddress->isVisible()); // covered, not hidden
    form.HitCount->setText(u"43"_s);       // the strip goes on working underneath
    setInner(700, 500);                    // a resize keeps the hidden layout
    QCOMPARE(browserTwips(), QRect(0, 0, 10440, 7440));
    form.mhideshow->trigger();
    QCOMPARE(browserTwips(), QRect(0, 720, 10440, 6720));
    QCOMPARE(form.HitCount->text(), u"43"_s);
}

// A size that would be negative leaves that size as it was.
void TestLayout::hideShowWithNegativeSizes() {
    setInner(632, 433);
    FrmBrowser& form = m_harness->form();
    form.mhideshow->trigger();
    setInner(632, 30); // 450 twips: too low to show the strip below
    form.mhideshow->trigger();
    QCOMPARE(browserTwips(), QRect(0, 720, 9420, 390));
}

void TestLayout::maximizedStoresNothing() {
    FrmBrowser& form = m_harness->form();
    form.showMaximized();
    QTRY_VERIFY(form.width() > 700);
    QTRY_COMPARE(m_harness->form().WebControl->width(), form.centralWidget()->width() - 4);
    QVERIFY(m_harness->store->writes.isEmpty());
    form.showNormal();
    QTRY_COMPARE(m_harness->store->writes.size(), 2);
    QCOMPARE(m_harness->store->writes,
             QStringList({u"Vantrel/Width= 9600"_s, u"Vantrel/Height= 7185"_s}));
}

void TestLayout::minimizedStoresNothing() {
    FrmBrowser& form = m_harness->form();
    form.setWindowState(Qt::WindowMinimized);
    m_harness->program->layout().Form_Resize();
    QVERIFY(m_harness->store->writes.isEmpty());
}

// "Size to 640x480": the width first (stored with the old height), then the height.
void TestLayout::presetStoresWidthThenHeight() {
    FrmBrowser& form = m_harness->form();
    form.m800x600->trigger();
    QTRY_COMPARE(form.frameGeometry().size(), QSize(800, 600));
    m_harness->store->writes.clear();
    form.m640x480->trigger();
    QTRY_COMPARE(form.frameGeometry().size(), QSize(640, 480));
    QCOMPARE(form.outerWidth(), 9600.0);
    QCOMPARE(form.outerHeight(), 7200.0);
    QCOMPARE(m_harness->store->writes,
             QStringList({u"Vantrel/Width= 9600"_s, u"Vantrel/Height= 9000"_s,
                          u"Vantrel/Width= 9600"_s, u"Vantrel/Height= 7200"_s}));
}

void TestLayout::presetWhileMaximized() {
    FrmBrowser& form = m_harness->form();
    form.showMaximized();
    QTRY_VERIFY(form.windowState() & Qt::WindowMaximized);
    form.m1024x768->trigger();
    QTRY_COMPARE(form.frameGeometry().size(), QSize(1024, 768));
    QVERIFY(!(form.windowState() & Qt::WindowMaximized));
    QCOMPARE(settings::read(*m_harness->store, settings::width, {}), u" 15360"_s);
}

// A window made larger than the screen (a window manager may allow it) stores no more than
// the screen shows, so the next start is not given a size that costs the engine gigabytes.
void TestLayout::storedSizeFitsTheScreen() {
    FrmBrowser& form = m_harness->form();
    form.resize(5000, 4000);
    QTRY_COMPARE(form.width(), 5000);
    const QSize screen = form.screen()->availableGeometry().size();
    QCOMPARE(settings::read(*m_harness->store, settings::width, {}),
             u" %1"_s.arg(screen.width() * 15));
    QCOMPARE(settings::read(*m_harness->store, settings::height, {}),
             u" %1"_s.arg(screen.height() * 15));
}

// A capture at a large size leaves the canvas beneath the browser as large as it was; once the
// window shrinks (Ctrl+F3, a capture, Ctrl+F2, Ctrl+F1), the margin right of and below the
// browser shows the window's background, not the page and graph the canvas holds.
void TestLayout::shrinkingLeavesTheMarginBare() {
    FrmBrowser& form = m_harness->form();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, 30000));
    const auto key = [&form](Qt::Key k) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &form, k, Qt::ControlModifier);
    };
    key(Qt::Key_F3);
    QTRY_COMPARE(form.frameGeometry().size(), QSize(1024, 768));
    QTRY_VERIFY(form.WebControl->width() > 900);
    PictureBox* canvas = form.docbgrd;
    const QSize captured = form.WebControl->size() - QSize(1, 1);
    QImage picture(captured, QImage::Format_RGB32);
    picture.fill(Qt::red);
    canvas->resize(captured);
    canvas->setPicture(picture);
    key(Qt::Key_F2);
    QTRY_COMPARE(form.frameGeometry().size(), QSize(800, 600));
    key(Qt::Key_F1);
    QTRY_COMPARE(form.frameGeometry().size(), QSize(640, 480));
    QTRY_VERIFY(form.WebControl->width() < 640);
    QCOMPARE(canvas->size(), captured); // the canvas keeps its size until the next capture

    QWidget* client = form.centralWidget();
    const QImage shown = client->grab().toImage();
    const QRect browser = form.WebControl->geometry();
    const QColor background = client->palette().color(QPalette::Window);
    QVERIFY(browser.right() < client->width() - 1 && browser.bottom() < client->height() - 1);
    int stray = 0;
    for (int y = browser.top(); y < client->height(); ++y) {
        for (int x = 0; x < client->width(); ++x) {
            if (!browser.contains(x, y) && shown.pixelColor(x, y) != background) {
                ++stray;
            }
        }
    }
    QCOMPARE(stray, 0);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
