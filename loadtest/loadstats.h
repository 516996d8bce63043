#pragma once

#include <QString>

class BrowserControl;
class Caption;
class CheckBox;
class CounterBox;
class QTimer;
class LoadRecorder;
class LoadTimeGraph;
class Snapshotter;

// What the load statistics use of the window.
struct LoadStatsView {
    CounterBox* HitCount;
    CounterBox* curtime;
    CounterBox* LoadTime;
    CheckBox* Snapshots;
    QTimer* timTimer;
    BrowserControl* WebControl;
    Caption& caption;
};

// Turns the browser's reports into the load test's statistics: each finished download
// counts a view, takes the seconds counted as its load time, writes the result caption and
// draws a bar. Beside it runs the load-progress poll.
class LoadStats {
public:
    LoadStats(LoadStatsView view, LoadTimeGraph& graph, Snapshotter& snapshots,
              LoadRecorder& recorder)
        : m_view(view), m_graph(graph), m_snapshots(snapshots), m_recorder(recorder) {}

    void WebControl_DownloadComplete();
    void timTimer_Timer();

private:
    void showResultCaption();

    LoadStatsView m_view;
    LoadTimeGraph& m_graph;
    Snapshotter& m_snapshots;
    LoadRecorder& m_recorder;
};
