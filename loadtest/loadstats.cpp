#include "loadstats.h"

#include "browser.h"
#include "caption.h"
#include "checkbox.h"
#include "loadrecord.h"
#include "loadtimegraph.h"
#include "session.h"
#include "snapshotter.h"

#include <QTimer>

using namespace Qt::StringLiterals;

LoadStats::LoadStats(LoadStatsView view, Session& session, LoadTimeGraph& graph,
                     Snapshotter& snapshots)
    : m_view(view), m_session(session), m_graph(graph), m_snapshots(snapshots) {
    QObject::connect(&session, &Session::downloadComplete, view.timTimer,
                     [this](const LoadRecord& record) { WebControl_DownloadComplete(record); });
}

// Each step stands on its own: one that fails is skipped and the next runs.
void LoadStats::WebControl_DownloadComplete(const LoadRecord& record) {
    showResultCaption();
    // The graph never receives 0; the box and the caption do show it.
    const int loadTime = record.seconds.value_or(0);
    m_graph.DrawGraph(loadTime == 0 ? 1 : loadTime);
    if (m_view.Snapshots->value() == 1) {
        m_snapshots.dosnapshot(); // a capture that cannot start is not this handler's concern
    }
}

void LoadStats::timTimer_Timer() {
    if (m_session.journeyRunning()) {
        m_view.caption.set(m_session.journeyCaption());
        return;
    }
    if (m_session.browser().Busy()) {
        m_view.caption.set(u"Loading Web Page..."_s);
        return;
    }
    m_view.timTimer->stop();
    showResultCaption();
}

void LoadStats::showResultCaption() {
    if (m_session.journeyRunning()) {
        m_view.caption.set(m_session.journeyCaption());
        return;
    }
    if (const auto name = m_session.browser().LocationName(); name.ok()) {
        m_view.caption.set(Caption::result(name.value(), m_session.loadTime()));
    }
}
