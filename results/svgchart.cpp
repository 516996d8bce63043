/*
 * Builds the SVG pieces the report's charts share: figures as fixed-point text, round axis steps,
 * an svg element sized to a Frame, and a y axis drawn from a Scale. scaleFor picks a Scale from
 * the largest value to show, and yAxis turns it into tick labels and grid lines.
 */
#include "svgchart.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace svgchart {

QString number(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Example: top 730 with 4 ticks gives raw 182.5 and magnitude 100; 1 × 100 is below raw, 2 × 100
// is not, so the step is 200. The 1e-9 floor keeps log10 defined when top is zero or negative.
double niceStep(double top, int ticks) {
    const double raw = std::max(top, 1e-9) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= step * magnitude) {
            return step * magnitude;
        }
    }
    return 10 * magnitude;
}

double textWidth(const QString& text) {
    return 6.5 * static_cast<double>(text.size());
}

QString svgOpen(const Frame& frame, const QString& label) {
    return u"<svg role=\"img\" aria-label=\"%1\" width=\"%2\" height=\"%3\" viewBox=\"0 0 %2 %3\" "
           u"xmlns=\"http://www.w3.org/2000/svg\">\n"_s.arg(
               label.toHtmlEscaped(), number(frame.total()), number(frame.bottom() + 30));
}

// Example: most 7, whole: niceStep gives 2 (raw 1.75), ceil keeps 2, and the top is 2 × ceil(3.5)
// = 8. The 1e-9 keeps a value exactly on a step, such as 8, from rising a step, and the max keeps
// the top at least one step when most is 0.
Scale scaleFor(double most, bool whole) {
    double step = niceStep(std::max(most, whole ? 1.0 : 1e-9), 4);
    if (whole) {
        step = std::max(1.0, std::ceil(step));
    }
    return {std::max(step, step * std::ceil(most / step - 1e-9)), step};
}

QString yAxis(const Frame& frame, Scale scale, const QString& unit) {
    QString svg;
    const int decimals = scale.step < 1 ? 2 : 0;
    // The 1.0001 allowance still draws the top tick when the summed steps drift just above
    // scale.top.
    for (double v = 0; v <= scale.top * 1.0001; v += scale.step) {
        const double y = frame.bottom() - v / scale.top * frame.height;
        svg += u"<line class=\"grid\" x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\"/>"
               u"<text class=\"tick\" x=\"%4\" y=\"%5\" text-anchor=\"end\">%6</text>\n"_s.arg(
                   number(frame.left), number(y, 1), number(frame.left + frame.width),
                   number(frame.left - 4), number(y + 4, 1), number(v, decimals));
    }
    svg += u"<text class=\"tick unit\" x=\"4\" y=\"%1\">%2</text>\n"_s.arg(number(frame.top - 10),
                                                                           unit.toHtmlEscaped());
    return svg;
}

} // namespace svgchart
