/*
 * Gives the application's window icon, built from an inline XPM image held in the string array
 * below. The first row of the array states the width, height, colour count and characters per
 * pixel. The colour rows map each character to an RGB value, and the remaining rows are the
 * pixels, one row of text per image row.
 */
#include "windowicon.h"

#include <QPixmap>

namespace {
// 32 x 32 pixels drawn with four colours of the standard 16: a load-time graph.
static const char* const iconXpm[] = {
    "32 32 4 1",
    ". c #000000",
    "w c #808080",
    "y c #C0C000",
    "r c #FF0000",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
    "w..............................w",
    "w..............................w",
    "w..............................w",
    "w..............................w",
    "w......................rrr.....w",
    "w......................rrr.....w",
    "w......................rrr.....w",
    "w......................rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.....rrr.....w",
    "w..............rrr.yyy.rrr.....w",
    "w..............rrr.yyy.rrr.....w",
    "w......yyy.....rrr.yyy.rrr.....w",
    "w......yyy.....rrr.yyy.rrr.....w",
    "w......yyy.....rrr.yyy.rrr.....w",
    "w......yyy.yyy.rrr.yyy.rrr.....w",
    "w......yyy.yyy.rrr.yyy.rrr.....w",
    "w......yyy.yyy.rrr.yyy.rrr.....w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.....w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.yyy.w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.yyy.w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.yyy.w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.yyy.w",
    "w..yyy.yyy.yyy.rrr.yyy.rrr.yyy.w",
    "w..............................w",
    "w..............................w",
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww",
};
} // namespace

QIcon windowIcon16() {
    // QPixmap reads the XPM array directly, and QIcon wraps the result; no file or resource is
    // loaded.
    return QIcon(QPixmap(iconXpm));
}
