#pragma once

#include "programinfo.h"

#include <QString>

class QComboBox;
class QLineEdit;
class MessageBox;
class Opener;
class Session;
class SettingsStore;

// What the site list's handlers use of the window.
struct SiteListView {
    QComboBox* cboAddress;
    QLineEdit* LinkPath;
};

// The site list's file: loading it into the address box, saving the box's list, the three
// File-menu commands and the persisting of the path box.
class SiteListFile {
public:
    SiteListFile(SiteListView view, Session& session, SettingsStore& store, Opener& opener,
                 MessageBox& messages, ProgramInfo program);

    // Loads the file that `path` names (see resolve()). Ends quietly at the first failure,
    // keeping what was read.
    void SiteLoadList(const QString& path);
    // Writes to the path as given. The file is replaced only once it is wholly written; a
    // save that fails says so, and leaves the file as it was.
    void SiteSaveList(const QString& path);

    void mOpen_Click();
    void mSave_Click();
    void msitelist_Click();
    void LinkPath_Change();

    // The file a site list name stands for, the same for start-up and every command: an
    // absolute path as given, any other name in the program folder.
    QString resolve(const QString& path) const;

private:
    QString commandPath() const;

    SiteListView m_view;
    Session& m_session;
    SettingsStore& m_store;
    Opener& m_opener;
    MessageBox& m_messages;
    ProgramInfo m_program;
    QString m_saidMissing; // the missing file last said
};
