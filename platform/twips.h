#pragma once

// Positions and sizes of the window are twips (1/1440 inch). The display's twips per
// pixel (1440 / logical dots per inch, 15 at 96 DPI) turns them into pixels.
namespace twips {

double perPixelX();
double perPixelY();

int toPixelsX(double twips);
int toPixelsY(double twips);

double fromPixelsX(int pixels);
double fromPixelsY(int pixels);

} // namespace twips
