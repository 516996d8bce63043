#include "addressbar.h"

#include "browsercontrol.h"
#include "frmbrowser.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

void AddressBar::cboAddress_Click() {
    if (m_form.listUpdating) {
        return;
    }
    m_form.timTimer->start();
    m_form.curtime->setValue(0);
    QCoreApplication::processEvents();
    m_form.WebControl->Navigate(m_form.cboAddress->currentText());
}

void AddressBar::cboAddress_KeyPress(int keyAscii) {
    if (keyAscii == 13) {
        cboAddress_Click();
        m_form.currentAddressIndex = 0;
    }
}
