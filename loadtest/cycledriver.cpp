#include "cycledriver.h"

#include "caption.h"
#include "checkbox.h"
#include "counterbox.h"
#include "programstate.h"
#include "settingstable.h"
#include "textnumber.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

void CycleDriver::Timer1_Timer() {
    // A counter that is not a number counts as 0.
    const qint64 counter = m_view.curtime->value().value_or(0) + 1;
    m_view.curtime->setValue(counter);

    // A delay that is not a number (emptied while the user types, say) takes no step.
    const auto delay = m_view.interval->value();
    if (!delay || *delay > counter) {
        return;
    }
    if (m_view.CycleUrls->value() == 1) {
        m_view.caption.set(QString::number(m_view.state.currentAddressIndex));
        NextAddress();
    }
    QCoreApplication::processEvents();
}

void CycleDriver::NextAddress() {
    if (m_view.cboAddress->count() <= 0) {
        return;
    }
    m_view.state.currentAddressIndex = static_cast<qint16>(m_view.state.currentAddressIndex + 1);
    if (m_view.state.currentAddressIndex >= m_view.cboAddress->count()) {
        m_view.state.currentAddressIndex = 0;
    }
    m_view.selectAddress(m_view.state.currentAddressIndex);
}

void CycleDriver::CycleUrls_Click() {
    settings::write(m_store, settings::cycle, QString::number(m_view.CycleUrls->value()));
}

void CycleDriver::interval_Change() {
    settings::write(m_store, settings::interval, m_view.interval->text());
}
