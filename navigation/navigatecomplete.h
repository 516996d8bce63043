#pragma once

class BrowserControl;
class Caption;
class CounterBox;
class MessageBox;
class QComboBox;
struct Failure;
struct ProgramState;

// What the navigate-complete handling uses of the window.
struct NavigateCompleteView {
    BrowserControl* WebControl;
    QComboBox* cboAddress;
    CounterBox* ErrorCount;
    Caption& caption;
    ProgramState& state;
};

// A completed navigation: the caption names the new page, and an address that no entry of
// the site list occurs in joins the list at the top. Every failure is shown, counted in
// "Errors:" and stepped over.
class NavigateComplete {
public:
    NavigateComplete(NavigateCompleteView view, MessageBox& messages)
        : m_view(view), m_messages(messages) {}

    void WebControl_NavigateComplete2();

private:
    void trap(const Failure& failure);

    NavigateCompleteView m_view;
    MessageBox& m_messages;
};
