#pragma once

#include <QString>

// What the HTML report's charts share: their frame, round scales and axes, drawn as inline SVG
// in the classes of the report's style (grid, tick).
namespace svgchart {

QString number(double value, int decimals = 0);

// Round steps for an axis from 0 to `top`.
double niceStep(double top, int ticks);

// About how wide a tick's text is drawn (11 px sans-serif), for keeping labels apart.
double textWidth(const QString& text);

// A chart's frame: the plotting area is (left, top) to (left + width, top + height).
struct Frame {
    double left = 56;
    double top = 24; // room above the plot for the unit, clear of the top tick's figure
    double width = 860;
    double height = 170;
    double total() const { return left + width + 20; }
    double bottom() const { return top + height; }
};

QString svgOpen(const Frame& frame, const QString& label);

// A y axis: from 0 to `top` in steps of `step`.
struct Scale {
    double top;
    double step;
};

// A scale that shows values up to `most`: its top the first round step at or above it. A
// count's steps are whole: no axis of loads reads 0.5.
Scale scaleFor(double most, bool whole);

// The y axis with its unit above it, and grid lines.
QString yAxis(const Frame& frame, Scale scale, const QString& unit);

} // namespace svgchart
