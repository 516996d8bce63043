#pragma once

#include <Qt>

class FrmBrowser;

// The load-time strip chart: one bar a load, two pixels a second, left to right, starting
// over at the left edge once the columns run out. The picture is its only record.
class LoadTimeGraph {
public:
    explicit LoadTimeGraph(FrmBrowser& form) : m_form(form) {}

    void DrawGraph(int value);
    // Dragging with the left button alone marks single pixels in the drawing colour.
    void LoadGraph_MouseMove(Qt::MouseButtons buttons, double x, double y);

private:
    FrmBrowser& m_form;
};
