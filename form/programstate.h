#pragma once

#include <QtGlobal>

// The window's values that outlive a handler besides what the controls hold.
struct ProgramState {
    qint16 graphColumn = 0;    // the pixel column of the next load-time bar
    bool sizeRestored = false; // the stored window size has been applied
};
