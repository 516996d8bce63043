#include "sitelistfile.h"

#include "frmbrowser.h"
#include "messagebox.h"
#include "processstarter.h"
#include "settingsstore.h"
#include "sitelistformat.h"
#include "wholefile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
// Far more than 32767 addresses of ordinary length; a larger file is read only this far.
constexpr qint64 maxBytes = 64 * 1024 * 1024;
} // namespace

SiteListFile::SiteListFile(FrmBrowser& form, SettingsStore& store, ProcessStarter& starter,
                           MessageBox& messages, ProgramInfo program)
    : m_form(form), m_store(store), m_starter(starter), m_messages(messages),
      m_program(std::move(program)) {}

QString SiteListFile::resolve(const QString& path) const {
    return path.contains(u'/') ? path : m_program.file(path);
}

QString SiteListFile::commandPath() const {
    return m_program.file(m_form.LinkPath->text());
}

void SiteListFile::SiteLoadList(const QString& path) {
    const QString file = resolve(path);
    FrmBrowser::setText(m_form.curtime, u"0"_s);
    QCoreApplication::processEvents();

    QComboBox* box = m_form.cboAddress;
    box->clear();
    box->clearEditText();

    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray bytes = input.read(maxBytes);
    const QStringList entries = sitelistformat::parse(QString::fromLocal8Bit(bytes));
    box->addItems(entries);
    // Filling the list selects nothing and leaves the box's text empty.
    box->setCurrentIndex(-1);
    box->clearEditText();
}

void SiteListFile::SiteSaveList(const QString& path) {
    const QComboBox* box = m_form.cboAddress;
    QStringList entries;
    entries.reserve(box->count());
    for (int i = 0; i < box->count(); ++i) {
        entries.append(box->itemText(i));
    }
    writeWholeFile(path, sitelistformat::format(entries).toLocal8Bit());
}

void SiteListFile::mOpen_Click() {
    SiteLoadList(commandPath());
}

void SiteListFile::mSave_Click() {
    SiteSaveList(commandPath());
}

void SiteListFile::msitelist_Click() {
    const QString path = commandPath();
    if (!m_starter.start(u"xdg-open"_s, {path})) {
        m_messages.show(u"Could not open the site list \"%1\": the desktop's opener (xdg-open) "
                        u"could not be started."_s.arg(path));
    }
}

void SiteListFile::LinkPath_Change() {
    m_store.SaveSetting(u"Tarnwell"_s, u"Tarnwell"_s, u"Linklist"_s, m_form.LinkPath->text());
}
