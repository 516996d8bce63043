#include "cycledriver.h"

#include "checkbox.h"
#include "frmbrowser.h"
#include "settingstable.h"
#include "textnumber.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

void CycleDriver::Timer1_Timer() {
    // A counter that is not a number counts as 0.
    const qint64 counter = m_form.curtime->value().value_or(0) + 1;
    m_form.curtime->setValue(counter);

    // A delay that is not a number (emptied while the user types, say) takes no step.
    const auto delay = m_form.interval->value();
    if (!delay || *delay > counter) {
        return;
    }
    if (m_form.CycleUrls->value() == 1) {
        m_form.setCaption(QString::number(m_form.currentAddressIndex));
        NextAddress();
    }
    QCoreApplication::processEvents();
}

void CycleDriver::NextAddress() {
    if (m_form.cboAddress->count() <= 0) {
        return;
    }
    m_form.currentAddressIndex = static_cast<qint16>(m_form.currentAddressIndex + 1);
    if (m_form.currentAddressIndex >= m_form.cboAddress->count()) {
        m_form.currentAddressIndex = 0;
    }
    m_form.selectAddress(m_form.currentAddressIndex);
}

void CycleDriver::CycleUrls_Click() {
    settings::write(m_store, settings::cycle, QString::number(m_form.CycleUrls->value()));
}

void CycleDriver::interval_Change() {
    settings::write(m_store, settings::interval, m_form.interval->text());
}
