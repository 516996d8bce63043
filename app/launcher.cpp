#include "launcher.h"

#include "messagebox.h"
#include "opener.h"
#include "processstarter.h"

#include <QCoreApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

bool Launcher::launchCopy() {
    const QString executable = m_program.executable();
    if (m_starter.start(executable, {})) {
        return true;
    }
    m_messages.show(u"Could not start another copy of the program (%1)."_s.arg(executable));
    return false;
}

void Launcher::mLaunchInstance_Click() {
    launchCopy();
}

// The copies start at practically the same moment; a failed start ends the series, and
// the copies started before it stand.
void Launcher::m5Instances_Click() {
    for (int i = 1; i <= instancesAtOnce; ++i) {
        if (!launchCopy()) {
            return;
        }
        QCoreApplication::processEvents();
    }
}

QString Launcher::siteAddress() const {
    return QUrl::fromLocalFile(m_program.file(u"site"_s)).toString();
}

// A file address names the page itself: a folder's address would show its listing.
void Launcher::mAboutTarnwell_Click() {
    const QString address = siteAddress() + u"/help/index.html"_s;
    m_opener.open(address, u"the help page %1"_s.arg(address));
}

void Launcher::mProducts_Click() {
    const QString address = siteAddress() + u"/index.html"_s;
    m_opener.open(address, u"the web site %1"_s.arg(address));
}
