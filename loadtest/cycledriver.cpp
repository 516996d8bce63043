#include "cycledriver.h"

#include "checkbox.h"
#include "frmbrowser.h"
#include "settingsstore.h"
#include "textnumber.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

void CycleDriver::Timer1_Timer() {
    // A counter that is not a number counts as 0.
    const qint64 counter = textnumber::toFloor(m_form.curtime->text()).value_or(0) + 1;
    FrmBrowser::setText(m_form.curtime, textnumber::plain(counter));

    // A delay that is not a number (emptied while the user types, say) takes no step.
    const auto delay = textnumber::toFloor(m_form.interval->text());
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
    m_store.SaveSetting(u"Tarnwell"_s, u"Tarnwell"_s, u"Cycle"_s,
                        QString::number(m_form.CycleUrls->value()));
}

void CycleDriver::interval_Change() {
    m_store.SaveSetting(u"Tarnwell"_s, u"Tarnwell"_s, u"Interval"_s, m_form.interval->text());
}
