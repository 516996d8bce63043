#pragma once

#include <QIcon>

// The application's icon: 32 x 32 pixels in 16 colours.
QIcon windowIcon16();
