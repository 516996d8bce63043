#pragma once

#include <Qt>

class PictureBox;
struct ProgramState;

// What the graph uses of the window.
struct GraphView {
    PictureBox* LoadGraph;
    ProgramState& state;
};

// The load-time strip chart: one bar a load, two pixels a second, left to right, starting
// over at the left edge once the columns run out. The picture is its only record.
class LoadTimeGraph {
public:
    explicit LoadTimeGraph(GraphView view) : m_view(view) {}

    void DrawGraph(int value);
    // Dragging with the left button alone marks single pixels in the drawing colour.
    void LoadGraph_MouseMove(Qt::MouseButtons buttons, double x, double y);

private:
    GraphView m_view;
};
