#include "sitelistfile.h"

#include "failurelog.h"
#include "messagebox.h"
#include "opener.h"
#include "session.h"
#include "settingstable.h"
#include "sitelistformat.h"
#include "wholefile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Far more than 32767 addresses of ordinary length; a larger file is read only this far.
constexpr qint64 maxBytes = 64 * 1024 * 1024;
} // namespace

SiteListFile::SiteListFile(SiteListView view, Session& session, SettingsStore& store,
                           Opener& opener, MessageBox& messages, ProgramInfo program)
    : m_view(view), m_session(session), m_store(store), m_opener(opener), m_messages(messages),
      m_program(std::move(program)) {}

QString SiteListFile::resolve(const QString& path) const {
    return QDir::isAbsolutePath(path) ? path : m_program.file(path);
}

QString SiteListFile::commandPath() const {
    return resolve(m_view.LinkPath->text());
}

void SiteListFile::SiteLoadList(const QString& path) {
    const QString file = resolve(path);
    QStringList entries;
    // Only a regular file: opening a FIFO would wait for a writer for ever.
    QFile input(file);
    if (QFileInfo(file).isFile() && input.open(QIODevice::ReadOnly)) {
        entries = sitelistformat::parse(QString::fromLocal8Bit(input.read(maxBytes)));
    } else if (!QFileInfo::exists(file) && file != m_saidMissing) {
        // A mistyped name would leave an empty list, and a cycle that does nothing, without a
        // word: it is said once, once the handler has ended.
        m_saidMissing = file;
        QTimer::singleShot(0, m_view.LinkPath, [this, file] {
            m_messages.show(u"The site list \"%1\" does not exist: the list is empty."_s.arg(file));
        });
    }
    m_session.loadList(entries);
    // Filling the list selects nothing and leaves the box's text empty.
    QComboBox* box = m_view.cboAddress;
    box->setCurrentIndex(-1);
    box->clearEditText();
}

void SiteListFile::SiteSaveList(const QString& path) {
    const QStringList entries = m_session.siteList().stringList();
    // Never over the program itself, nor over a folder, a device or a FIFO.
    const QFileInfo target(path);
    if (target.exists() &&
        (!target.isFile() ||
         target.canonicalFilePath() == QFileInfo(m_program.executable()).canonicalFilePath())) {
        m_messages.show(u"The site list was not saved: \"%1\" is %2, not a site list file."_s.arg(
            path, target.isFile() ? u"the program itself"_s : u"not a regular file"_s));
        return;
    }
    // The addresses collected during a run exist nowhere else: a failed save must be seen.
    QString reason;
    if (!writeWholeFile(path, sitelistformat::format(entries).toLocal8Bit(), &reason)) {
        qCWarning(failureLog) << "site list not saved to" << path << reason;
        m_messages.show(u"Could not save the site list to \"%1\": %2. The file was left as "
                        u"it was."_s.arg(path, reason));
    }
}

void SiteListFile::mOpen_Click() {
    // An Open is a request of its own: a missing file is said at each one, not only the first.
    m_saidMissing.clear();
    SiteLoadList(commandPath());
}

void SiteListFile::mSave_Click() {
    SiteSaveList(commandPath());
}

void SiteListFile::msitelist_Click() {
    const QString path = commandPath();
    m_opener.open(path, u"the site list \"%1\""_s.arg(path));
}

void SiteListFile::LinkPath_Change() {
    settings::write(m_store, settings::linkList, m_view.LinkPath->text());
}
