/*
 * Starts a program detached through Qt and reports whether it started.
 */
#include "processstarter.h"

#include <QProcess>

bool QtProcessStarter::start(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
