#include "loadtimegraph.h"

#include "picturebox.h"
#include "programstate.h"

#include <cmath>

namespace {
const QColor darkYellow(192, 192, 0);
const QColor red(255, 0, 0);
} // namespace

void LoadTimeGraph::DrawGraph(int value) {
    if (value <= 0) {
        return;
    }
    PictureBox* graph = m_view.LoadGraph;
    const int x = m_view.state.graphColumn;
    const int height = graph->height();
    graph->setForeColor(value > 15 ? red : darkYellow);
    // From (x, H - 2 * value) to (x, H): the end point is not drawn, so the bar is
    // 2 * value pixels tall; the column is not cleared first.
    graph->verticalLine(x, height - 2 * value, height);

    m_view.state.graphColumn = static_cast<qint16>(m_view.state.graphColumn + 1);
    // Strictly greater: a pass uses the columns 0 to W.
    if (m_view.state.graphColumn > graph->width()) {
        m_view.state.graphColumn = 0;
    }
}

void LoadTimeGraph::LoadGraph_MouseMove(Qt::MouseButtons buttons, double x, double y) {
    if (buttons == Qt::LeftButton) {
        m_view.LoadGraph->pset(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
}
