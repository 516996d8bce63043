#pragma once

#include "programinfo.h"
#include "snapshotter.h"

#include <QString>

class BrowserControl;
class Clipboard;
class ImageHolder;
class PictureBox;
class QComboBox;
class QWidget;

// What a capture uses of the window: the window to repaint, its client area to copy from,
// the browser's size, the canvas, the address box's text and the picture holder.
struct SnapshotView {
    QWidget* window;
    QWidget* client;
    BrowserControl* WebControl;
    PictureBox* docbgrd;
    QComboBox* cboAddress;
    ImageHolder* snapshot;
};

// A picture of what the window shows, saved as a BMP file named after the address box's
// text in the program folder, and put on the clipboard.
class Snapshot final : public Snapshotter {
public:
    Snapshot(SnapshotView view, Clipboard& clipboard, ProgramInfo program)
        : m_view(view), m_clipboard(clipboard), m_program(std::move(program)) {}

    std::optional<Failure> dosnapshot() override;

    // ":" becomes "~", then "\" becomes "@", then "/" becomes "_"; nothing else changes.
    static QString snapshotName(const QString& address);
    QString snapshotPath(const QString& address) const;

private:
    SnapshotView m_view;
    Clipboard& m_clipboard;
    ProgramInfo m_program;
};
