#include "loadtimegraph.h"

#include "frmbrowser.h"
#include "picturebox.h"

#include <cmath>

namespace {
const QColor darkYellow(192, 192, 0);
const QColor red(255, 0, 0);
} // namespace

void LoadTimeGraph::DrawGraph(int value) {
    if (value <= 0) {
        return;
    }
    PictureBox* graph = m_form.LoadGraph;
    const int x = m_form.graphColumn;
    const int height = graph->height();
    graph->setForeColor(value > 15 ? red : darkYellow);
    // From (x, H - 2 * value) to (x, H): the end point is not drawn, so the bar is
    // 2 * value pixels tall; the column is not cleared first.
    graph->verticalLine(x, height - 2 * value, height);

    m_form.graphColumn = static_cast<qint16>(m_form.graphColumn + 1);
    // Strictly greater: a pass uses the columns 0 to W.
    if (m_form.graphColumn > graph->width()) {
        m_form.graphColumn = 0;
    }
}

void LoadTimeGraph::LoadGraph_MouseMove(Qt::MouseButtons buttons, double x, double y) {
    if (buttons == Qt::LeftButton) {
        m_form.LoadGraph->pset(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
    }
}
