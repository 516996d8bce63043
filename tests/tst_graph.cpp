// The load-time graph, checked on its pixels.
#include "harness.h"
#include "loadtimegraph.h"
#include "picturebox.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Black is the surface's background, the colour of every pixel that no bar or mark has touched.
const QColor black(0, 0, 0);
const QColor darkYellow(192, 192, 0);
const QColor red(255, 0, 0);
} // namespace

class TestGraph : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void bar_data();
    void bar();
    void nothingForZeroOrLess();
    void wrapsAfterWPlusOneBars();
    void shortBarOverATallOne();
    void marks();
    void survivesNarrowingAndWidening();

private:
    // Made anew in init and destroyed in cleanup, so each test starts at column 0 on a black
    // surface.
    std::unique_ptr<Harness> m_harness;
    PictureBox* m_surface = nullptr;
    LoadTimeGraph* m_graph = nullptr;
    QImage picture() const { return m_surface->picture(); }
};

void TestGraph::init() {
    m_harness = std::make_unique<Harness>();
    m_surface = m_harness->form().LoadGraph;
    m_graph = &m_harness->program->graph();
    // The surface is 45 pixels high. A value v draws a bar 2*v pixels tall, so 23 (46 pixels) and
    // anything above it are cut to the full 45.
    m_surface->resize(164, 45);
}

void TestGraph::cleanup() {
    m_harness.reset();
}

void TestGraph::bar_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("color");
    // Each row gives a value, the bar height it should draw and its colour. 15 is the last dark
    // yellow value and 16 the first red one.
    QTest::newRow("1") << 1 << 2 << darkYellow;
    QTest::newRow("15") << 15 << 30 << darkYellow;
    QTest::newRow("16") << 16 << 32 << red;
    QTest::newRow("23 fills the height") << 23 << 45 << red;
    QTest::newRow("500") << 500 << 45 << red;
}

void TestGraph::bar() {
    QFETCH(int, value);
    QFETCH(int, height);
    QFETCH(QColor, color);
    // Column 3 is set directly so that columns 2 and 4 on either side can be checked to stay
    // black.
    m_harness->form().state.graphColumn = 3;
    m_graph->DrawGraph(value);

    const QImage image = picture();
    for (int y = 0; y < 45; ++y) {
        // The bar grows up from the bottom row 44. For example, a height of 30 fills y 15 to 44.
        QCOMPARE(image.pixelColor(3, y), y >= 45 - height ? color : black);
        QCOMPARE(image.pixelColor(2, y), black);
        QCOMPARE(image.pixelColor(4, y), black);
    }
    QCOMPARE(m_harness->form().state.graphColumn, 4);
    // The surface's fore colour follows the last bar drawn, and marks() relies on that.
    QCOMPARE(m_surface->foreColor(), color);
}

void TestGraph::nothingForZeroOrLess() {
    // Neither call may move the column or paint the bottom pixel.
    m_graph->DrawGraph(0);
    m_graph->DrawGraph(-4);
    QCOMPARE(m_harness->form().state.graphColumn, 0);
    QCOMPARE(picture().pixelColor(0, 44), black);
}

// 164 pixels wide: columns 0 to 164 are used, so the 166th bar stands at column 0 again.
void TestGraph::wrapsAfterWPlusOneBars() {
    for (int i = 0; i < 165; ++i) {
        m_graph->DrawGraph(1);
    }
    // After 165 bars, on columns 0 to 164, the column is back at 0.
    QCOMPARE(m_harness->form().state.graphColumn, 0);
    QCOMPARE(picture().pixelColor(163, 44), darkYellow);
    m_graph->DrawGraph(20);
    QCOMPARE(picture().pixelColor(0, 10), red);
    QCOMPARE(picture().pixelColor(1, 10), black);
    QCOMPARE(m_harness->form().state.graphColumn, 1);
}

// A 3 over a 20: the lowest 6 pixels turn dark yellow and the rest of the red stays.
void TestGraph::shortBarOverATallOne() {
    m_graph->DrawGraph(20);
    // Rewinding the column makes the 3 land on the same column as the 20.
    m_harness->form().state.graphColumn = 0;
    m_graph->DrawGraph(3);
    const QImage image = picture();
    QCOMPARE(image.pixelColor(0, 44), darkYellow);
    QCOMPARE(image.pixelColor(0, 39), darkYellow);
    QCOMPARE(image.pixelColor(0, 38), red);
    QCOMPARE(image.pixelColor(0, 5), red);
    // The 20 gives 40 pixels, y 5 to 44, so y 4 stays black.
    QCOMPARE(image.pixelColor(0, 4), black);
}

// Dragging with the left button alone leaves single pixels in the colour of the last bar.
void TestGraph::marks() {
    QTest::mouseMove(m_surface, QPoint(10, 10));
    // Built by hand so that the left button is held (the buttons argument) with no press in this
    // event (the button argument is NoButton).
    QMouseEvent drag(QEvent::MouseMove, QPointF(10, 10), m_surface->mapToGlobal(QPointF(10, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_surface, &drag);
    // Before any bar is drawn, the fore colour is already dark yellow.
    QCOMPARE(picture().pixelColor(10, 10), darkYellow);

    m_graph->DrawGraph(30);
    // The fractional position is cut down to whole pixels: 20.7, 5.2 marks pixel 20,5.
    m_graph->LoadGraph_MouseMove(Qt::LeftButton, 20.7, 5.2);
    QCOMPARE(picture().pixelColor(20, 5), red);

    for (const Qt::MouseButtons buttons :
         {Qt::MouseButtons(), Qt::MouseButtons(Qt::RightButton), Qt::MouseButtons(Qt::MiddleButton),
          Qt::LeftButton | Qt::RightButton}) {
        // No button, the right or middle button alone, or left together with right must all draw
        // nothing.
        m_graph->LoadGraph_MouseMove(buttons, 30, 6);
    }
    QCOMPARE(picture().pixelColor(30, 6), black);
}

// Narrowing the surface keeps what was drawn; widening shows it again, new area black.
void TestGraph::survivesNarrowingAndWidening() {
    // Column 150 lies beyond the narrowed width of 100, so the bar has to outlive the resize.
    m_harness->form().state.graphColumn = 150;
    m_graph->DrawGraph(5);
    m_surface->resize(100, 45);
    m_surface->resize(200, 45);
    const QImage image = picture();
    QCOMPARE(image.width(), 200);
    QCOMPARE(image.pixelColor(150, 44), darkYellow);
    QCOMPARE(image.pixelColor(190, 44), black);
    // Redrawn on a repaint, too.
    QCOMPARE(m_surface->grab().toImage().pixelColor(150, 44), darkYellow);
}

QTEST_MAIN(TestGraph)
#include "tst_graph.moc"
