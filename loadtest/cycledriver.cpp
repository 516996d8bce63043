/*
 * Passes the window's clock tick and Next Address click on to the session, and stores the cycle
 * switch and the delay whenever either changes.
 */
#include "cycledriver.h"

#include "checkbox.h"
#include "counterbox.h"
#include "session.h"
#include "settingstable.h"

void CycleDriver::Timer1_Timer() {
    m_session.tick();
}

void CycleDriver::mNextAddress_Click() {
    m_session.NextAddress();
}

void CycleDriver::CycleUrls_Click() {
    settings::write(m_store, settings::cycle, QString::number(m_view.CycleUrls->value()));
}

void CycleDriver::interval_Change() {
    settings::write(m_store, settings::interval, m_view.interval->text());
}
