#include "startup.h"

#include "browser.h"
#include "checkbox.h"
#include "failurelog.h"
#include "frmbrowser.h"
#include "session.h"
#include "settingstable.h"
#include "sitelistfile.h"
#include "textnumber.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

using namespace Qt::StringLiterals;

bool Startup::recordLocation() {
    return settings::write(m_store, settings::location, m_program.executable());
}

// Every step after the first stands on its own: what fails is abandoned and start-up goes on.
void Startup::mCache_Click() {
    const bool on = m_form.mCache->isChecked();
    settings::write(m_store, settings::cache, on ? u"1"_s : u"0"_s);
    m_session.browser().setCacheEnabled(on);
}

void Startup::Form_Load() {
    if (!recordLocation()) {
        // The program still opens; settings will not be kept.
        qCWarning(failureLog) << "the settings store cannot be written; settings will not be kept";
    }

    m_form.state.sizeRestored = false;
    // A stored size that is not a number gives 0: the window becomes as small as it can.
    m_form.setOuterHeight(static_cast<double>(
        textnumber::toFloor(settings::read(m_store, settings::height)).value_or(0)));
    QCoreApplication::processEvents();
    m_form.setOuterWidth(static_cast<double>(
        textnumber::toFloor(settings::read(m_store, settings::width)).value_or(0)));
    QCoreApplication::processEvents();
    m_form.state.sizeRestored = true;

    m_form.LinkPath->setText(settings::read(m_store, settings::linkList));
    m_form.interval->setText(settings::read(m_store, settings::interval));
    // Only 0, 1 and 2 are values of the box; anything else leaves it clear.
    if (const auto cycle = textnumber::toNearest16(settings::read(m_store, settings::cycle))) {
        m_form.CycleUrls->setValue(*cycle);
    }

    // Beside the settings above: the engine's cache, off unless the user chose a returning
    // visitor.
    m_form.mCache->setChecked(settings::read(m_store, settings::cache) == u"1"_s);
    m_session.browser().setCacheEnabled(m_form.mCache->isChecked());

    m_siteList.SiteLoadList(m_form.LinkPath->text());
    recordLocation();
}
