#pragma once

#include <QString>

class FrmBrowser;
class LoadTimeGraph;
class Snapshotter;

// Turns the browser's reports into the load test's statistics: each finished download
// counts a view, takes the seconds counted as its load time, writes the result caption and
// draws a bar. Beside it runs the load-progress poll.
class LoadStats {
public:
    LoadStats(FrmBrowser& form, LoadTimeGraph& graph, Snapshotter& snapshots)
        : m_form(form), m_graph(graph), m_snapshots(snapshots) {}

    void WebControl_DownloadComplete();
    void timTimer_Timer();

private:
    void showResultCaption();

    FrmBrowser& m_form;
    LoadTimeGraph& m_graph;
    Snapshotter& m_snapshots;
};
