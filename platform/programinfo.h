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

    static ProgramInfo current();
};
