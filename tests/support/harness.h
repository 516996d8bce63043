#pragma once

#include "fakebrowser.h"
#include "fakes.h"
#include "frmbrowser.h"
#include "inisettingsstore.h"
#include "program.h"

#include <QTemporaryDir>

#include <memory>

class BrowserControl;

// The whole program on a fresh program folder and settings store of its own, with fake
// processes, message boxes and clipboard. The browser is a fake unless one is given.
class Harness {
public:
    explicit Harness(BrowserControl* browser = nullptr);

    FrmBrowser& form() { return program->form(); }
    FakeBrowser& fake() { return *fakeBrowser; }
    QString programFolder() const { return folder.path() + QStringLiteral("/prog"); }
    QString configFolder() const { return folder.path() + QStringLiteral("/config"); }
    // Writes a file into the program folder.
    void writeFile(const QString& name, const QByteArray& bytes) const;

    QTemporaryDir folder;
    FakeMessages messages;
    FakeStarter starter;
    FakeClipboard clipboard;
    std::unique_ptr<IniSettingsStore> store;
    FakeBrowser* fakeBrowser = nullptr;
    std::unique_ptr<Program> program;
};
