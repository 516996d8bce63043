#include "layout.h"

#include "browsercontrol.h"
#include "frmbrowser.h"
#include "picturebox.h"
#include "settingstable.h"
#include "textnumber.h"
#include "twips.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr double stripHeight = 720; // the browser's top edge while the info strip shows
constexpr double margin = 60;       // kept free to the right of and below the browser
constexpr double graphMargin = 100; // kept free to the right of the graph

// A size that would be negative is refused and the control keeps its size.
void setGraphWidth(PictureBox* graph, double width) {
    if (width >= 0) {
        graph->resize(twips::toPixelsX(width), graph->height());
    }
}
} // namespace

bool Layout::infoShown() const {
    return m_form.WebControl->y() == twips::toPixelsY(stripHeight);
}

// The browser's height below the strip (the strip has no border: inner and outer agree).
double Layout::heightBelowStrip() const {
    const QWidget* strip = m_form.picAddress;
    return m_form.innerHeight() -
           (twips::fromPixelsY(strip->y()) + twips::fromPixelsY(strip->height())) - margin;
}

void Layout::Form_Resize() {
    const bool normal = !(m_form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (m_form.state.sizeRestored && normal) {
        const auto store = [this](const Setting& setting, double twipsValue) {
            const auto whole = static_cast<qint64>(std::nearbyint(twipsValue));
            settings::write(m_store, setting, textnumber::stored(whole));
        };
        // Never more than the screen shows: the next start restores what it stores.
        const QSize most = m_form.maxOuterSize();
        store(settings::width, std::min(m_form.outerWidth(), twips::fromPixelsX(most.width())));
        store(settings::height, std::min(m_form.outerHeight(), twips::fromPixelsY(most.height())));
    }

    PictureBox* graph = m_form.LoadGraph;
    setGraphWidth(graph, m_form.innerWidth() - twips::fromPixelsX(graph->x()) - graphMargin);

    BrowserControl* browser = m_form.WebControl;
    browser->setWidth(m_form.innerWidth() - margin);
    if (infoShown()) {
        browser->setHeight(heightBelowStrip());
    } else {
        browser->setHeight(m_form.innerHeight() - margin);
    }
}

// Hiding lets the browser cover the strip; the strip's controls go on working underneath.
void Layout::mhideshow_Click() {
    BrowserControl* browser = m_form.WebControl;
    if (infoShown()) {
        browser->setTop(0);
        browser->setWidth(m_form.innerWidth() - margin);
        browser->setHeight(m_form.innerHeight() - margin);
    } else {
        browser->setTop(stripHeight);
        browser->setWidth(m_form.innerWidth() - margin);
        browser->setHeight(heightBelowStrip());
    }
}

void Layout::sizeTo(int widthPixels, int heightPixels) {
    // A maximized or minimized window is first given back its normal state.
    if (m_form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        m_form.showNormal();
    }
    m_form.setOuterWidth(static_cast<float>(widthPixels * twips::perPixelX()));
    m_form.setOuterHeight(static_cast<float>(heightPixels * twips::perPixelY()));
}
