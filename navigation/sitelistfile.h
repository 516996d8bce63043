#pragma once

#include "programinfo.h"

#include <QString>

class FrmBrowser;
class MessageBox;
class ProcessStarter;
class SettingsStore;

// The site list's file: loading it into the address box, saving the box's list, the three
// File-menu commands and the persisting of the path box.
class SiteListFile {
public:
    SiteListFile(FrmBrowser& form, SettingsStore& store, ProcessStarter& starter,
                 MessageBox& messages, ProgramInfo program);

    // A text that contains "/" is a path used as given; any other names a file in the
    // program folder. Ends quietly at the first failure, keeping what was read.
    void SiteLoadList(const QString& path);
    // Writes to the path as given. The file is replaced only once it is wholly written.
    void SiteSaveList(const QString& path);

    void mOpen_Click();
    void mSave_Click();
    void msitelist_Click();
    void LinkPath_Change();

    QString resolve(const QString& path) const;

private:
    QString commandPath() const;

    FrmBrowser& m_form;
    SettingsStore& m_store;
    ProcessStarter& m_starter;
    MessageBox& m_messages;
    ProgramInfo m_program;
};
