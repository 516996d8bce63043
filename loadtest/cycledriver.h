#pragma once

class CheckBox;
class CounterBox;
class Session;
class SettingsStore;

// What the cycle driver uses of the window.
struct CycleView {
    CounterBox* interval;
    CheckBox* CycleUrls;
};

// The window's one-second clock and "&Next Address" drive the session's cycle; the cycle
// switch and the delay are stored as they change.
class CycleDriver {
public:
    CycleDriver(CycleView view, Session& session, SettingsStore& store)
        : m_view(view), m_session(session), m_store(store) {}

    void Timer1_Timer();
    void mNextAddress_Click();
    void CycleUrls_Click();
    void interval_Change();

private:
    CycleView m_view;
    Session& m_session;
    SettingsStore& m_store;
};
