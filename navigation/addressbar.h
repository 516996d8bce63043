#pragma once

class FrmBrowser;

// The address box: selecting an entry, or pressing Enter in it, loads the box's text.
class AddressBar {
public:
    explicit AddressBar(FrmBrowser& form) : m_form(form) {}

    // An entry was selected, by the user or by the cycle; also run by Enter.
    void cboAddress_Click();
    // A key was typed in the box; Enter (13) loads the text and restarts the cycle at 0.
    void cboAddress_KeyPress(int keyAscii);

private:
    FrmBrowser& m_form;
};
