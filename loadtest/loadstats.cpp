#include "loadstats.h"

#include "browsercontrol.h"
#include "checkbox.h"
#include "frmbrowser.h"
#include "loadtimegraph.h"
#include "snapshotter.h"
#include "textnumber.h"

#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

// Each step stands on its own: one that fails is skipped and the next runs.
void LoadStats::WebControl_DownloadComplete() {
    if (const auto views = m_form.HitCount->value()) {
        m_form.HitCount->setValue(*views + 1);
    }

    // A load time is a 16-bit value: a counter beyond it gives 0.
    const qint16 loadTime = textnumber::toFloor16(m_form.curtime->text()).value_or(0);
    m_form.LoadTime->setValue(loadTime);
    showResultCaption();

    // The graph never receives 0; the box and the caption do show it.
    m_graph.DrawGraph(loadTime == 0 ? 1 : loadTime);

    if (m_form.Snapshots->value() == 1) {
        m_snapshots.dosnapshot(); // a capture that cannot start is not this handler's concern
    }
}

void LoadStats::timTimer_Timer() {
    if (m_form.WebControl->Busy()) {
        m_form.setCaption(u"Loading Web Page..."_s);
        return;
    }
    m_form.timTimer->stop();
    showResultCaption();
}

void LoadStats::showResultCaption() {
    if (const auto name = m_form.WebControl->LocationName(); name.ok()) {
        m_form.setCaption(m_form.resultCaption(name.value()));
    }
}
