#pragma once

#include "browsercontrol.h"
#include "fakebrowser.h"
#include "fakes.h"
#include "frmbrowser.h"
#include "inisettingsstore.h"
#include "program.h"
#include "session.h"
#include "settingstable.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class BrowserControl;

// The real store, with a log of every value written ("Section/Key=value").
class RecordingStore final : public SettingsStore {
public:
    explicit RecordingStore(const QString& folder) : m_store(folder) {}
    QString GetSetting(const QString& application, const QString& section, const QString& key,
                       const QString& fallback) const override {
        return m_store.GetSetting(application, section, key, fallback);
    }
    bool SaveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override {
        writes.append(section + QLatin1Char('/') + key + QLatin1Char('=') + value);
        return m_store.SaveSetting(application, section, key, value);
    }
    QString filePath() const { return m_store.filePath(settings::application); }
    QStringList writes;

private:
    IniSettingsStore m_store;
};

// The whole program on a fresh program folder and settings store of its own, with fake
// processes, message boxes and clipboard. The browser is a fake unless a control is given.
class Harness {
public:
    // `configFolder` defaults to a fresh folder of the harness's own.
    explicit Harness(BrowserControl* browser = nullptr, const QString& configFolder = {});

    FrmBrowser& form() { return program->form(); }
    Session& session() { return program->session(); }
    FakeBrowser& fake() { return *fakeBrowser; }
    QString programFolder() const { return folder.path() + QStringLiteral("/prog"); }
    QString configFolder() const { return folder.path() + QStringLiteral("/config"); }
    // Writes a file into the program folder.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // Writes a file beside the program folder, and returns its path.
    QString writeOutsideFile(const QString& name, const QByteArray& bytes) const;

    QTemporaryDir folder;
    FakeMessages messages;
    FakeStarter starter;
    FakeClipboard clipboard;
    FakeOpener opener;
    std::unique_ptr<RecordingStore> store;
    FakeBrowser* fakeBrowser = nullptr;
    std::unique_ptr<Program> program;
};
