#pragma once

class FrmBrowser;
class SettingsStore;

// The one-second clock that counts the seconds since the last load started and, with
// "&Cycle" set, steps through the site list at the delay.
class CycleDriver {
public:
    CycleDriver(FrmBrowser& form, SettingsStore& store) : m_form(form), m_store(store) {}

    void Timer1_Timer();
    // Advances the current address index, back to 0 past the end, and selects that entry.
    void NextAddress();
    void mNextAddress_Click() { NextAddress(); }
    void CycleUrls_Click();
    void interval_Change();

private:
    FrmBrowser& m_form;
    SettingsStore& m_store;
};
