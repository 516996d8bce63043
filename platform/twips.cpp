#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

namespace {
constexpr double fallback = 15.0;

double perPixel(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return fallback;
    }
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    return dpi > 0 ? 1440.0 / dpi : fallback;
}

int toPixels(double twips, double factor) {
    return static_cast<int>(std::lround(twips / factor));
}
} // namespace

double perPixelX() {
    return perPixel(true);
}
double perPixelY() {
    return perPixel(false);
}

int toPixelsX(double twips) {
    return toPixels(twips, perPixelX());
}
int toPixelsY(double twips) {
    return toPixels(twips, perPixelY());
}

double fromPixelsX(int pixels) {
    return pixels * perPixelX();
}
double fromPixelsY(int pixels) {
    return pixels * perPixelY();
}

} // namespace twips
