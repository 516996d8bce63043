#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes`, all or nothing: the new contents go to a
// temporary file beside it that takes the old one's place only once wholly written, so a
// full disk or a refused name leaves any older file as it was. Where no temporary file can
// be made beside it (a folder that is not writable), the file is written in place.
// Only a regular file is ever replaced: what is there already and is none (a device, a FIFO,
// a terminal, also through a symbolic link) is opened and written to as a stream. A FIFO
// that no program reads yet is waited for only with `waitForReader` (a command line's output,
// as a shell's redirection waits); otherwise the write fails at once, so that a window never
// hangs on a settings, list or picture name that happens to be a FIFO.
// On failure `reason`, when given, says why.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
                    bool waitForReader = false);
