#include "loadstats.h"

#include "browsercontrol.h"
#include "caption.h"
#include "checkbox.h"
#include "counterbox.h"
#include "loadrecorder.h"
#include "loadtimegraph.h"
#include "snapshotter.h"
#include "textnumber.h"

#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

// Each step stands on its own: one that fails is skipped and the next runs.
void LoadStats::WebControl_DownloadComplete() {
    if (const auto views = m_view.HitCount->value()) {
        m_view.HitCount->setValue(*views + 1);
    }

    // A load time is a 16-bit value: a counter beyond it gives 0.
    const qint16 loadTime = textnumber::toFloor16(m_view.curtime->text()).value_or(0);
    m_view.LoadTime->setValue(loadTime);
    showResultCaption();

    // The graph never receives 0; the box and the caption do show it.
    m_graph.DrawGraph(loadTime == 0 ? 1 : loadTime);

    // Beside the window's figures, the load is kept with what the browser measured of it.
    m_recorder.record(m_view.WebControl->lastLoad(), loadTime);

    if (m_view.Snapshots->value() == 1) {
        m_snapshots.dosnapshot(); // a capture that cannot start is not this handler's concern
    }
}

void LoadStats::timTimer_Timer() {
    if (m_view.WebControl->Busy()) {
        m_view.caption.set(u"Loading Web Page..."_s);
        return;
    }
    m_view.timTimer->stop();
    showResultCaption();
}

void LoadStats::showResultCaption() {
    if (const auto name = m_view.WebControl->LocationName(); name.ok()) {
        m_view.caption.set(m_view.caption.result(name.value()));
    }
}
