#pragma once

#include <QString>

// Where the running program lives: its folder and its executable's name without extension.
// The program's files (site list, snapshots, help pages) are addressed as folder + "/" + name.
struct ProgramInfo {
    QString folder;
    QString exeName;

    // The own command line: the executable, addressed through the folder.
    QString executable() const { return folder + QLatin1Char('/') + exeName; }
    QString file(const QString& name) const { return folder + QLatin1Char('/') + name; }
    // Whether the folder's name leads to the folder: a name that the system's encoding cannot
    // carry (bytes that are not UTF-8) decodes to another name, and nothing may be written
    // under it.
    bool resolved() const;

    static ProgramInfo current();
    // The folder and name of the executable at `path`, as the system encodes file names;
    // the folder is never empty.
    static ProgramInfo fromExecutable(const QByteArray& path);
};
