#include "addressbar.h"

#include "browsercontrol.h"
#include "counterbox.h"
#include "programstate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

void AddressBar::cboAddress_Click() {
    if (m_view.state.listUpdating) {
        return;
    }
    m_view.timTimer->start();
    m_view.curtime->setValue(0);
    QCoreApplication::processEvents();
    m_view.WebControl->Navigate(m_view.cboAddress->currentText());
}

void AddressBar::cboAddress_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        cboAddress_Click();
        m_view.state.currentAddressIndex = 0;
    }
}
