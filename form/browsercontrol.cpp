/*
 * Reads and writes the control's placement in twips, converting to and from the widget's pixel
 * geometry; each setter changes one edge or dimension and keeps the others as they are in pixels.
 */
#include "browsercontrol.h"

#include "twips.h"

BrowserControl::BrowserControl(Browser& browser, QWidget* parent)
    : QWidget(parent), m_browser(browser) {}

double BrowserControl::Top() const {
    return twips::fromPixelsY(y());
}
double BrowserControl::Width() const {
    return twips::fromPixelsX(width());
}
double BrowserControl::Height() const {
    return twips::fromPixelsY(height());
}

// Any top is taken, negative ones included.
bool BrowserControl::setTop(double value) {
    move(x(), twips::toPixelsY(value));
    return true;
}

bool BrowserControl::setWidth(double value) {
    // A negative width returns false before resizing.
    if (value < 0) {
        return false;
    }
    resize(twips::toPixelsX(value), height());
    return true;
}

bool BrowserControl::setHeight(double value) {
    if (value < 0) {
        return false;
    }
    resize(width(), twips::toPixelsY(value));
    return true;
}
