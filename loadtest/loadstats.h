#pragma once

class Caption;
class CheckBox;
class LoadTimeGraph;
class QTimer;
class Session;
class Snapshotter;
struct LoadRecord;

// What the load statistics use of the window.
struct LoadStatsView {
    CheckBox* Snapshots;
    QTimer* timTimer;
    Caption& caption;
};

// What the window shows of each load that ended: the result caption, a bar on the graph and,
// with "Snapshot" set, a picture. Beside it runs the load-progress poll.
class LoadStats {
public:
    // Hears the session's views itself.
    LoadStats(LoadStatsView view, Session& session, LoadTimeGraph& graph, Snapshotter& snapshots);

    // A load has ended; the session has counted the view and set the load time.
    void WebControl_DownloadComplete(const LoadRecord& record);
    void timTimer_Timer();

private:
    void showResultCaption();

    LoadStatsView m_view;
    Session& m_session;
    LoadTimeGraph& m_graph;
    Snapshotter& m_snapshots;
};
