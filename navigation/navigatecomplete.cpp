#include "navigatecomplete.h"

#include "browser.h"
#include "caption.h"
#include "counterbox.h"
#include "messagebox.h"
#include "session.h"
#include "sitelistlimit.h"

#include <QComboBox>

using namespace Qt::StringLiterals;

void NavigateComplete::WebControl_NavigateComplete2() {
    const Browser& browser = m_session.browser();
    if (m_session.journeyRunning()) {
        // A journey names its step in the caption, and the pages it reaches are its own: they
        // do not join the site list.
        m_view.caption.set(m_session.journeyCaption());
        return;
    }
    // 1. The caption: the page's name with the load time shown so far.
    if (const auto name = browser.LocationName(); name.ok()) {
        m_view.caption.set(Caption::result(name.value(), m_session.loadTime()));
    } else {
        trap(name.failure());
    }

    // 2. Is the address already covered by an entry? An address that cannot be read counts
    // as covered, so nothing is inserted for it, and so does an empty one: an address that
    // joins the list is never empty (an empty entry would match every address after it).
    bool found = false;
    const auto address = browser.LocationURL();
    const SiteList& list = m_session.siteList();
    if (!address.ok()) {
        trap(address.failure());
        found = true;
    } else if (address.value().isEmpty()) {
        found = true;
    } else {
        for (int i = 0; i < list.count() && !found; ++i) {
            found = address.value().contains(list.entry(i), Qt::CaseSensitive);
        }
    }

    // 3-5. Insert at the top while the address box ignores selections.
    m_session.setListUpdating(true);
    if (!found) {
        QComboBox* box = m_view.cboAddress;
        const QString text = box->currentText();
        if (!m_session.siteList().insertAtTop(address.value())) {
            trap(Failure{6, u"Overflow: the site list holds at most %1 addresses"_s.arg(
                                maxSiteListEntries)});
        }
        box->setEditText(text); // inserting never changes what the box shows
    }
    m_session.setListUpdating(false);
}

void NavigateComplete::trap(const Failure& failure) {
    m_messages.show(QString::number(failure.number) + u" - "_s + failure.description);
    m_view.ErrorCount->setValue(m_view.ErrorCount->value().value_or(0) + 1);
}
