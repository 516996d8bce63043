#pragma once

class FrmBrowser;
class SettingsStore;

// Keeps the browser and the graph fitted to the window, stores the window's size, lets the
// browser cover or uncover the info strip, and sizes the window to standard screens.
class Layout {
public:
    Layout(FrmBrowser& form, SettingsStore& store) : m_form(form), m_store(store) {}

    void Form_Resize();
    void mhideshow_Click();
    // Gives the window the outer size of a screen of so many pixels, width first.
    void sizeTo(int widthPixels, int heightPixels);

    bool infoShown() const;

private:
    double heightBelowStrip() const;

    FrmBrowser& m_form;
    SettingsStore& m_store;
};
