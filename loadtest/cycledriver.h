#pragma once

#include <functional>

class Caption;
class CheckBox;
class CounterBox;
class QComboBox;
class SettingsStore;
struct ProgramState;

// What the cycle driver uses of the window. Selecting an entry goes through the window, as a
// program's selection does, so that it raises the address box's selection handling.
struct CycleView {
    CounterBox* curtime;
    CounterBox* interval;
    CheckBox* CycleUrls;
    QComboBox* cboAddress;
    Caption& caption;
    ProgramState& state;
    std::function<void(int)> selectAddress;
};

// The one-second clock that counts the seconds since the last load started and, with
// "&Cycle" set, steps through the site list at the delay.
class CycleDriver {
public:
    CycleDriver(CycleView view, SettingsStore& store) : m_view(std::move(view)), m_store(store) {}

    void Timer1_Timer();
    // Advances the current address index, back to 0 past the end, and selects that entry.
    void NextAddress();
    void mNextAddress_Click() { NextAddress(); }
    void CycleUrls_Click();
    void interval_Change();

private:
    CycleView m_view;
    SettingsStore& m_store;
};
