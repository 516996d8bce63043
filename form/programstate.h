#pragma once

#include <QtGlobal>

// The values that outlive a handler besides what the controls hold.
struct ProgramState {
    qint16 currentAddressIndex = 0; // the site list entry the cycle selected last
    bool listUpdating = false;      // set while a navigation's address joins the list
    qint16 graphColumn = 0;         // the pixel column of the next load-time bar
    bool sizeRestored = false;      // the stored window size has been applied
};
