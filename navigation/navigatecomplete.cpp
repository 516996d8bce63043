#include "navigatecomplete.h"

#include "browsercontrol.h"
#include "caption.h"
#include "counterbox.h"
#include "messagebox.h"
#include "programstate.h"
#include "sitelistlimit.h"
#include "textnumber.h"

#include <QComboBox>
#include <QLineEdit>

using namespace Qt::StringLiterals;

void NavigateComplete::WebControl_NavigateComplete2() {
    // 1. The caption: the page's name with the load time shown so far.
    if (const auto name = m_view.WebControl->LocationName(); name.ok()) {
        m_view.caption.set(m_view.caption.result(name.value()));
    } else {
        trap(name.failure());
    }

    // 2. Is the address already covered by an entry? An address that cannot be read counts
    // as covered, so nothing is inserted for it.
    bool found = false;
    const auto address = m_view.WebControl->LocationURL();
    if (!address.ok()) {
        trap(address.failure());
        found = true;
    } else if (!address.value().isEmpty()) {
        const QComboBox* box = m_view.cboAddress;
        for (int i = 0; i < box->count() && !found; ++i) {
            found = address.value().contains(box->itemText(i), Qt::CaseSensitive);
        }
    }

    // 3-5. Insert at the top while the address box ignores selections.
    m_view.state.listUpdating = true;
    if (!found) {
        QComboBox* box = m_view.cboAddress;
        if (box->count() >= maxSiteListEntries) {
            trap(Failure{6, u"Overflow: the site list holds at most %1 addresses"_s.arg(
                                maxSiteListEntries)});
        } else {
            const QString text = box->currentText();
            box->insertItem(0, address.value());
            box->setEditText(text); // inserting never changes what the box shows
        }
    }
    m_view.state.listUpdating = false;
}

void NavigateComplete::trap(const Failure& failure) {
    m_messages.show(QString::number(failure.number) + u" - "_s + failure.description);
    m_view.ErrorCount->setValue(m_view.ErrorCount->value().value_or(0) + 1);
}
