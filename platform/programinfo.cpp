#include "programinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

ProgramInfo ProgramInfo::current() {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    return {QCoreApplication::applicationDirPath(), exe.completeBaseName()};
}
