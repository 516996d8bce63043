/*
 * Passes the box's text to the session, which chooses it on a selection and confirms it when key
 * 13 arrives.
 */
#include "addressbar.h"

#include "session.h"

#include <QComboBox>

void AddressBar::cboAddress_Click() {
    m_session.setAddress(m_cboAddress->currentText());
    m_session.chooseAddress();
}

void AddressBar::cboAddress_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        m_session.setAddress(m_cboAddress->currentText());
        m_session.confirmAddress();
    }
}
