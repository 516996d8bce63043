/*
 * Finds the running program's folder and executable name, either from the /proc/self/exe link or,
 * failing that, from Qt's application path, and checks that the folder name leads to a real
 * folder.
 */
#include "programinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <climits>

#include <unistd.h>

bool ProgramInfo::resolved() const {
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

ProgramInfo ProgramInfo::fromExecutable(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // "/usr/bin/tool" gives "/usr/bin"; "/tool" (slash at 0) gives "/"; "tool" (no slash) gives
    // ".".
    const QByteArray folderBytes =
        slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
    QString folder = QFile::decodeName(folderBytes);
    if (folder.isEmpty()) {
        // Where the bytes do not decode, the folder keeps a Latin-1 reading so it is still not
        // empty.
        folder = QString::fromLatin1(folderBytes);
    }
    const QString name = QFile::decodeName(path.mid(slash + 1));
    // Only the last extension is dropped: "tool.bin.x" gives "tool.bin".
    return {folder, QFileInfo(name).completeBaseName()};
}

ProgramInfo ProgramInfo::current() {
    // The link's bytes, not Qt's reading of it: that one is empty for a name that is not UTF-8.
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink does not end the text with a zero, and a length that fills the buffer may be cut
    // short, so only a shorter result is used.
    if (length > 0 && static_cast<size_t>(length) < sizeof buffer) {
        return fromExecutable(QByteArray(buffer, length));
    }
    return fromExecutable(QFile::encodeName(QCoreApplication::applicationFilePath()));
}
