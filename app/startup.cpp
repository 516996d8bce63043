#include "startup.h"

#include "checkbox.h"
#include "frmbrowser.h"
#include "settingsstore.h"
#include "sitelistfile.h"
#include "textnumber.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
const QString app = u"Tarnwell"_s;
} // namespace

bool Startup::recordLocation() {
    return m_store.SaveSetting(app, u"Application"_s, u"VanTrel"_s, m_program.executable());
}

// Every step after the first stands on its own: what fails is abandoned and start-up goes on.
void Startup::Form_Load() {
    if (!recordLocation()) {
        // The program still opens; the user learns once why nothing will be remembered.
        std::fprintf(stderr, "vantrel: the settings store cannot be written; settings will "
                             "not be kept\n");
    }

    m_form.sizeRestored = false;
    // A stored size that is not a number gives 0: the window becomes as small as it can.
    m_form.setOuterHeight(static_cast<double>(
        textnumber::toFloor(m_store.GetSetting(app, u"VanTrel"_s, u"Height"_s, u"7185"_s))
            .value_or(0)));
    QCoreApplication::processEvents();
    m_form.setOuterWidth(static_cast<double>(
        textnumber::toFloor(m_store.GetSetting(app, u"VanTrel"_s, u"Width"_s, u"9600"_s))
            .value_or(0)));
    QCoreApplication::processEvents();
    m_form.sizeRestored = true;

    m_form.LinkPath->setText(m_store.GetSetting(app, app, u"Linklist"_s, u"links.txt"_s));
    m_form.interval->setText(m_store.GetSetting(app, app, u"Interval"_s, u"15"_s));
    // Only 0, 1 and 2 are values of the box; anything else leaves it clear.
    if (const auto cycle =
            textnumber::toNearest16(m_store.GetSetting(app, app, u"Cycle"_s, u"0"_s))) {
        m_form.CycleUrls->setValue(*cycle);
    }

    m_siteList.SiteLoadList(m_form.LinkPath->text());
    recordLocation();
}
