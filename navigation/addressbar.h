#pragma once

class BrowserControl;
class CounterBox;
class QComboBox;
class QTimer;
struct ProgramState;

// What the address box's handlers use of the window.
struct AddressBarView {
    QComboBox* cboAddress;
    CounterBox* curtime;
    QTimer* timTimer;
    BrowserControl* WebControl;
    ProgramState& state;
};

// The address box: selecting an entry, or pressing Enter in it, loads the box's text.
class AddressBar {
public:
    explicit AddressBar(AddressBarView view) : m_view(view) {}

    // An entry was selected, by the user or by the cycle; also run by Enter.
    void cboAddress_Click();
    // A key was typed in the box; Enter (13) loads the text and restarts the cycle at 0.
    void cboAddress_KeyPress(int keyAscii);

private:
    AddressBarView m_view;
};
