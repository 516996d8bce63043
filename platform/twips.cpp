/*
 * Converts twips to and from pixels using the primary screen's logical DPI on each axis, falling
 * back to 15 twips per pixel.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace twips {

namespace {
// 15 twips per pixel is 96 DPI.
constexpr double fallback = 15.0;

double perPixel(bool horizontal) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return fallback;
    }
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    // At 144 DPI this gives 10 twips per pixel; a zero or negative DPI falls back.
    return dpi > 0 ? 1440.0 / dpi : fallback;
}

// Saturates far beyond any screen, so that a stored size of 1e300 stays a number.
int toPixels(double twips, double factor) {
    constexpr double limit = 1 << 24;
    // 9600 twips at 15 per pixel is 640 pixels.
    const double pixels = twips / factor;
    if (std::isnan(pixels)) {
        return 0;
    }
    // Clamping to 2^24 before rounding keeps the result within int.
    return static_cast<int>(std::lround(std::clamp(pixels, -limit, limit)));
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
