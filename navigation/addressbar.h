#pragma once

class QComboBox;
class Session;

// The address box: selecting an entry, or pressing Enter in it, loads the box's text.
class AddressBar {
public:
    AddressBar(QComboBox* cboAddress, Session& session)
        : m_cboAddress(cboAddress), m_session(session) {}

    // An entry was selected by the user (the cycle's selections are the session's own).
    void cboAddress_Click();
    // A key was typed in the box; Enter (13) loads the text and restarts the cycle at 0.
    void cboAddress_KeyPress(int keyAscii);

private:
    QComboBox* m_cboAddress;
    Session& m_session;
};
