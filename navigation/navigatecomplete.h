#pragma once

class Caption;
class CounterBox;
class MessageBox;
class QComboBox;
class Session;
struct Failure;

// What the navigate-complete handling uses of the window.
struct NavigateCompleteView {
    QComboBox* cboAddress;
    CounterBox* ErrorCount;
    Caption& caption;
};

// A completed navigation: the caption names the new page, and an address that no entry of
// the site list occurs in joins the list at the top. Every failure is shown, counted in
// "Errors:" and stepped over.
class NavigateComplete {
public:
    NavigateComplete(NavigateCompleteView view, Session& session, MessageBox& messages)
        : m_view(view), m_session(session), m_messages(messages) {}

    void WebControl_NavigateComplete2();

private:
    void trap(const Failure& failure);

    NavigateCompleteView m_view;
    Session& m_session;
    MessageBox& m_messages;
};
