#pragma once

struct Failure;
class FrmBrowser;
class MessageBox;

// A completed navigation: the caption names the new page, and an address that no entry of
// the site list occurs in joins the list at the top. Every failure is shown, counted in
// "Errors:" and stepped over.
class NavigateComplete {
public:
    NavigateComplete(FrmBrowser& form, MessageBox& messages) : m_form(form), m_messages(messages) {}

    void WebControl_NavigateComplete2();

private:
    void trap(const Failure& failure);

    FrmBrowser& m_form;
    MessageBox& m_messages;
};
