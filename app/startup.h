#pragma once

#include "programinfo.h"

class FrmBrowser;
class Session;
class SettingsStore;
class SiteListFile;

// What the program does between creating its window and showing it: restore the size, the
// site list name, the delay and the cycle switch, load the site list, record where the
// executable lives.
class Startup {
public:
    Startup(FrmBrowser& form, Session& session, SettingsStore& store, SiteListFile& siteList,
            ProgramInfo program)
        : m_form(form), m_session(session), m_store(store), m_siteList(siteList),
          m_program(std::move(program)) {}

    void Form_Load();
    // "Tools > Use Browser Cache": stores the switch and tells the browser.
    void mCache_Click();

private:
    bool recordLocation();

    FrmBrowser& m_form;
    Session& m_session;
    SettingsStore& m_store;
    SiteListFile& m_siteList;
    ProgramInfo m_program;
};
