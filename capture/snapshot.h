#pragma once

#include "programinfo.h"
#include "snapshotter.h"

#include <QString>

class Clipboard;
class FrmBrowser;

// A picture of what the window shows, saved as a BMP file named after the address box's
// text in the program folder, and put on the clipboard.
class Snapshot final : public Snapshotter {
public:
    Snapshot(FrmBrowser& form, Clipboard& clipboard, ProgramInfo program)
        : m_form(form), m_clipboard(clipboard), m_program(std::move(program)) {}

    std::optional<Failure> dosnapshot() override;

    // ":" becomes "~", then "\" becomes "@", then "/" becomes "_"; nothing else changes.
    static QString snapshotName(const QString& address);
    QString snapshotPath(const QString& address) const;

private:
    FrmBrowser& m_form;
    Clipboard& m_clipboard;
    ProgramInfo m_program;
};
