// The report as one self-contained HTML file: no script, no style and no font from elsewhere,
// charts drawn here as inline SVG, so that it opens offline in any browser.
#include "bendreport.h"
#include "report.h"
#include "svgchart.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace svgchart;

namespace {

// An absent value shows as an en dash; otherwise the value is printed with `decimals` places,
// whole by default.
QString figure(const std::optional<double>& value, int decimals = 0) {
    return value ? number(*value, decimals) : u"–"_s;
}

// The x axis of the run's time, in seconds from its first start.
QString timeAxis(const Frame& frame, double seconds) {
    QString svg;
    // Tick spacing comes from niceStep for about 6 ticks. Labels get one decimal only when the
    // step is under a second.
    const double step = niceStep(seconds, 6);
    for (double s = 0; s <= seconds * 1.0001; s += step) {
        const double x = frame.left + s / seconds * frame.width;
        svg += u"<text class=\"tick\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3 s</text>\n"_s.arg(
            number(x, 1), number(frame.bottom() + 16), number(s, step < 1 ? 1 : 0));
    }
    return svg;
}

// Values up to `good` rate good, values up to `poor` need improvement, and anything beyond is
// poor.
struct Rating {
    double good;
    double poor;
};

// Where a p75 stands against the usual bounds of a Web Vital: good, needs improvement, poor.
QString vitalCell(const std::optional<double>& p75, Rating rating, int decimals,
                  const QString& unit) {
    // Without a value the cell gets neither a verdict class nor a bar.
    if (!p75) {
        return u"<td class=\"vital\">–</td>"_s;
    }
    // Example: an LCP of 3200 against {2500, 4000} is above good but not above poor, so it rates
    // "needs-improvement".
    const QString verdict = *p75 <= rating.good   ? u"good"_s
                            : *p75 <= rating.poor ? u"needs-improvement"_s
                                                  : u"poor"_s;
    // A bar of three zones up to 1.5 times the poor bound, and a mark at the value.
    const double span = rating.poor * 1.5;
    const double w = 160;
    const auto x = [&](double v) { return std::min(v, span) / span * w; };
    QString svg = u"<svg class=\"bar\" width=\"%1\" height=\"14\" viewBox=\"0 0 %1 14\" "
                  u"xmlns=\"http://www.w3.org/2000/svg\">"_s.arg(number(w));
    svg += u"<rect class=\"zone good\" x=\"0\" y=\"3\" width=\"%1\" height=\"8\"/>"_s.arg(
        number(x(rating.good), 1));
    svg += u"<rect class=\"zone needs-improvement\" x=\"%1\" y=\"3\" width=\"%2\" height=\"8\"/>"_s
               .arg(number(x(rating.good), 1), number(x(rating.poor) - x(rating.good), 1));
    svg += u"<rect class=\"zone poor\" x=\"%1\" y=\"3\" width=\"%2\" height=\"8\"/>"_s.arg(
        number(x(rating.poor), 1), number(w - x(rating.poor), 1));
    svg += u"<rect class=\"mark\" x=\"%1\" y=\"0\" width=\"3\" height=\"14\"/></svg>"_s.arg(
        number(std::max(0.0, x(*p75) - 1.5), 1));
    return u"<td class=\"vital %1\">%2 <span class=\"value\">%3%4</span></td>"_s.arg(
        verdict, svg, number(*p75, decimals), unit);
}

// Inlined into the page so that it needs nothing from outside. Its class names match those written
// by the charts here, such as tick, busy, load, the outcome names, bin and zone.
const QString style = uR"(
body { font: 14px/1.4 sans-serif; margin: 24px; color: #222; }
h1 { font-size: 22px; margin-bottom: 4px; } h2 { font-size: 17px; margin-top: 28px; }
table { border-collapse: collapse; margin: 8px 0; }
th, td { padding: 3px 8px; border-bottom: 1px solid #ddd; text-align: right; white-space: nowrap; }
th { background: #f3f3f3; } td.address, th.address { text-align: left; }
td.address { max-width: 420px; overflow: hidden; text-overflow: ellipsis; }
.passed { color: #1a7f37; font-weight: bold; } .failed-threshold { color: #b42318; font-weight: bold; }
svg text.tick { font: 11px sans-serif; fill: #555; }
svg line.grid { stroke: #e4e4e4; stroke-width: 1; }
svg rect.busy { fill: #f6d6a8; opacity: 0.6; }
svg circle.load { stroke-width: 1; }
svg circle.ok { fill: #2f6fba; stroke: #2f6fba; }
svg circle.http-error { fill: #e08a00; stroke: #e08a00; }
svg circle.failed { fill: #c62828; stroke: #c62828; }
svg circle.cut-off { fill: none; stroke: #777; }
svg rect.bin { fill: #2f6fba; }
svg rect.ok { fill: #4c9a52; } svg rect.http-error { fill: #e08a00; }
svg rect.failed { fill: #c62828; } svg rect.cut-off { fill: #9e9e9e; }
svg rect.zone.good { fill: #9bd3a0; } svg rect.zone.needs-improvement { fill: #f5d17a; }
svg rect.zone.poor { fill: #ef9a9a; } svg rect.mark { fill: #222; }
td.vital { text-align: left; } td.vital svg { vertical-align: middle; }
.legend span { display: inline-block; margin-right: 14px; }
.swatch { display: inline-block; width: 10px; height: 10px; margin-right: 4px; }
.note { color: #666; }
)"_s;

// Charts draw one mark per load up to this many; beyond, every k-th load.
constexpr std::size_t maxMarks = 20000;

// Each journey as a bar of its steps, each step as wide as its median time (and at least wide
// enough to be seen and pointed at), named in its tooltip; under a step where runs failed, their
// count. Colours are given on the elements: the report's style stays as it was without journeys.
QString journeysHtml(const Journeys& journeys) {
    // Each journey gets a summary line, then an SVG bar of its steps, then a list of its failures
    // by step.
    QString html =
        u"<h2>Journeys</h2>\n<p class=\"note\">Each journey as a bar of its steps, each as wide as "
        u"its median time (a step without one is grey); under a step, the runs that failed there "
        u"in red, and those cut off there in grey. Run times are of the runs that completed; point "
        u"at a step for its label.</p>\n"_s;
    constexpr double width = 860;
    // Each step is at least this wide, whatever its median, so that short or unmeasured steps can
    // still be pointed at.
    constexpr double least = 26; // a step's width at the least
    constexpr double barHeight = 26;
    for (const Journeys::Journey& journey : journeys.journeys()) {
        const QString name = journey.name.toHtmlEscaped();
        QString line = QString::number(journey.runs) +
                       (journey.runs == 1 ? u" run: "_s : u" runs: "_s) +
                       QString::number(journey.completed) + u" completed, "_s +
                       QString::number(journey.failed) + u" failed, "_s +
                       QString::number(journey.cutOff) + u" cut off"_s;
        // The count of steps not reached is mentioned only when some steps were not reached.
        if (journey.notReached > 0) {
            line += u", "_s + QString::number(journey.notReached) + u" steps not reached"_s;
        }
        line += u"; p50 "_s + figure(journey.statistic(Statistic::p50)) + u" ms, p75 "_s +
                figure(journey.statistic(Statistic::p75)) + u" ms, p95 "_s +
                figure(journey.statistic(Statistic::p95)) + u" ms"_s;
        html += u"<h3 class=\"address\">"_s + name + u"</h3>\n<p>"_s + line + u"</p>\n"_s;

        // A step without a median adds nothing to the sum, and it later gets only the least width.
        double sum = 0;
        for (const auto& [number, step] : journey.steps) {
            sum += step.medianMs().value_or(0);
        }
        const double count = static_cast<double>(journey.steps.size());
        // `room` is what is left of 860 px after each step's least width. `total` widens the SVG
        // when the least widths alone exceed 860; 40 steps, for example, make it 1040.
        const double room = std::max(0.0, width - least * count);
        const double total = std::max(width, least * count);
        html += u"<svg class=\"journey\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" "
                u"xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"Steps of "_s.arg(
                    number(total + 2), number(barHeight + 20)) +
                name + u"\">\n"_s;
        double x = 1;
        bool alternate = false;
        for (const auto& [number, step] : journey.steps) {
            const std::optional<double> median = step.medianMs();
            // Example: four steps with medians 100, 300, 600 and none give sum 1000 and room 756.
            // Their widths are 101.6, 252.8, 479.6 and 26, which total 860. With every median
            // missing, the room is shared equally.
            const double w =
                least + (sum > 0 ? median.value_or(0) / sum * room : room / std::max(1.0, count));
            // Neighbouring steps alternate between two blues. The toggle flips on grey steps too,
            // so the shading keeps its rhythm.
            const QString fill = !median ? u"#bdbdbd"_s : alternate ? u"#5b8fd0"_s : u"#2f6fba"_s;
            alternate = !alternate;
            QString title = u'#' + QString::number(number) + u' ' +
                            (step.label.isEmpty() ? step.type : step.label) + u": median "_s +
                            figure(median) + u" ms"_s;
            const auto runs = [](int n) {
                return QString::number(n) + (n == 1 ? u" run"_s : u" runs"_s);
            };
            if (step.failedRuns > 0) {
                title += u", "_s + runs(step.failedRuns) + u" failed here"_s;
            }
            if (step.cutOffRuns > 0) {
                title += u", "_s + runs(step.cutOffRuns) + u" cut off here"_s;
            }
            // The number, and the median where the step is wide enough for it.
            const QString inside = QString::number(number) + u": "_s + figure(median) + u" ms"_s;
            // Leaves 8 px of margin inside the step.
            const auto fits = [w](const QString& text) { return textWidth(text) + 8 <= w; };
            html += u"<g><title>"_s + title.toHtmlEscaped() + u"</title>"_s;
            // A step where runs failed gets a 2 px red outline. One pixel off the width leaves a
            // white seam between steps.
            html += u"<rect x=\"%1\" y=\"1\" width=\"%2\" height=\"%3\" fill=\"%4\" "
                    u"stroke=\"%5\" stroke-width=\"%6\"/>"_s.arg(
                        svgchart::number(x, 1), svgchart::number(std::max(1.0, w - 1), 1),
                        svgchart::number(barHeight), fill,
                        step.failedRuns > 0 ? u"#b42318"_s : u"#ffffff"_s,
                        step.failedRuns > 0 ? u"2"_s : u"1"_s);
            html += u"<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"#ffffff\" "
                    u"font-size=\"11\" font-family=\"sans-serif\">%3</text>"_s.arg(
                        svgchart::number(x + w / 2, 1), svgchart::number(barHeight / 2 + 5),
                        fits(inside) ? inside : QString::number(number));
            QStringList marks;
            // "2 failed 1 cut off" where it fits, else the counts alone, in their colours.
            const QString failed = QString::number(step.failedRuns);
            const QString cut = QString::number(step.cutOffRuns);
            // The test measures both phrases together, even when one count is zero, so words
            // appear only where the full text would fit.
            const bool words = fits(failed + u" failed "_s + cut + u" cut off"_s);
            if (step.failedRuns > 0) {
                marks.append(u"<tspan fill=\"#b42318\" font-weight=\"bold\">%1</tspan>"_s.arg(
                    words ? failed + u" failed"_s : failed));
            }
            if (step.cutOffRuns > 0) {
                marks.append(
                    u"<tspan fill=\"#777777\">%1</tspan>"_s.arg(words ? cut + u" cut off"_s : cut));
            }
            if (!marks.isEmpty()) {
                html += u"<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" font-size=\"11\" "
                        u"font-family=\"sans-serif\">%3</text>"_s.arg(
                            svgchart::number(x + w / 2, 1), svgchart::number(barHeight + 15),
                            marks.join(u' '));
            }
            html += u"</g>\n"_s;
            x += w;
        }
        html += u"</svg>\n"_s;
        const std::vector<Journeys::Failure> failures = journey.failuresByStep();
        if (!failures.empty()) {
            html += u"<ul class=\"failures\">\n"_s;
            for (const Journeys::Failure& failure : failures) {
                const QString where = u'#' + QString::number(failure.step) +
                                      (failure.label.isEmpty() ? QString() : u' ' + failure.label);
                // A failure without a reason still gets a line, saying that no reason was given.
                const QString reason =
                    failure.reason.isEmpty() ? u"no reason given"_s : failure.reason;
                html += u"<li>"_s + QString::number(failure.runs) + u" failed at "_s +
                        where.toHtmlEscaped() + u": "_s + reason.toHtmlEscaped() + u"</li>\n"_s;
            }
            html += u"</ul>\n"_s;
        }
    }
    return html;
}

} // namespace

// Builds the whole page in order: summary, thresholds, per-address table, the bend section,
// journeys, load time per address, histogram, outcomes over time, and vitals.
QString htmlReport(const Report& report) {
    const LoadStatistics& statistics = report.statistics();
    const AddressStatistics& total = statistics.total();
    QString html = u"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                   u"<title>VanTrel report</title><style>"_s +
                   style + u"</style></head><body>\n<h1>VanTrel report</h1>\n"_s;
    // Without a start the run begins at 0; without an end it ends at its start. `seconds` is at
    // least 1, so the divisions by it stay finite.
    const qint64 first = report.firstStart().value_or(0);
    const qint64 end = report.lastEnd().value_or(first);
    const double seconds = std::max(1.0, static_cast<double>(end - first) / 1000.0);
    // Rows flagged as steps are journey steps; the remaining rows are counted as addresses.
    const auto steps = std::count_if(statistics.rows().begin(), statistics.rows().end(),
                                     [](const AddressStatistics& row) { return row.step; });
    const auto addresses = static_cast<qsizetype>(statistics.rows().size()) - steps;
    html += u"<p>%1 loads of %2 addresses%3, from %4 to %5 (UTC); %6 of them taken while the "
            u"host was busy above %7 %.</p>\n"_s.arg(total.loads)
                .arg(addresses)
                .arg(steps > 0 ? u" and %1 journeys' steps"_s.arg(steps) : QString())
                .arg(isoTime(first), isoTime(end))
                .arg(total.busy)
                .arg(LoadStatistics::busyHost);

    // The thresholds table appears only when there are results to show.
    const auto results = report.thresholdResults();
    if (!results.empty()) {
        html += u"<h2>Thresholds</h2>\n<table><tr><th class=\"address\">threshold</th><th>result"
                u"</th><th class=\"address\">measured</th></tr>\n"_s;
        for (const ThresholdResult& result : results) {
            html +=
                u"<tr><td class=\"address\">%1</td><td class=\"%2\">%3</td>"
                u"<td class=\"address\">%4</td></tr>\n"_s.arg(
                    result.threshold.text.toHtmlEscaped(),
                    result.passed ? u"passed"_s : u"failed-threshold"_s,
                    result.passed ? u"passed"_s : u"failed"_s, result.describe().toHtmlEscaped());
        }
        html += u"</table>\n"_s;
    }

    // The table.
    html += u"<h2>Per address</h2>\n<table><tr><th class=\"address\">address</th><th>loads</th>"
            u"<th>ok</th><th>HTTP errors</th><th>failed</th><th>cut off</th><th>median ms</th>"
            u"<th>p75 ms</th><th>p95 ms</th><th>p99 ms</th><th>max ms</th><th>busy loads</th>"
            u"<th>failed requests</th></tr>\n"_s;
    // The address is substituted alone and the figures put beside it: a later substitution
    // would take its percent-encoding (%2F) for a place of its own.
    const auto tableRow = [](const AddressRow& row) {
        return u"<tr><td class=\"address\" title=\"%1\">%1</td>"_s.arg(
                   row.address.toHtmlEscaped()) +
               u"<td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td>"
               u"<td>%8</td>"_s.arg(QString::number(row.loads), QString::number(row.ok),
                                    QString::number(row.httpErrors), QString::number(row.failed),
                                    QString::number(row.cutOff), figure(row.medianMs),
                                    figure(row.p75Ms), figure(row.p95Ms)) +
               u"<td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n"_s.arg(
                   figure(row.p99Ms), figure(row.maxMs), QString::number(row.busy),
                   QString::number(row.failedRequests));
    };
    // The rows and the total row are kept for reuse by the vitals table at the end.
    const std::vector<AddressRow> rows = report.addressRows();
    const AddressRow totalRow = report.totalRow();
    for (const AddressRow& row : rows) {
        html += tableRow(row);
    }
    html += tableRow(totalRow) + u"</table>\n"_s;
    // The bend section is shown only when the loads came at more than one level.
    if (report.levels().varies()) {
        html += bendHtml(report.levels(), report.thresholds());
    }
    if (!report.journeys().empty()) {
        html += journeysHtml(report.journeys());
    }

    // Load time over the run, one chart per address: a mark per load, the host's busy spans
    // shaded behind.
    const std::vector<Report::Point>& points = report.points();
    // `every` is the ceiling of points over maxMarks, so at most maxMarks marks are drawn in all.
    const std::size_t every =
        points.size() > maxMarks ? (points.size() + maxMarks - 1) / maxMarks : 1;
    html +=
        u"<h2>Load time over the run</h2>\n<p class=\"legend\"><span><i class=\"swatch\" "
        u"style=\"background:#2f6fba\"></i>ok</span><span><i class=\"swatch\" "
        u"style=\"background:#e08a00\"></i>HTTP error</span><span><i class=\"swatch\" "
        u"style=\"background:#c62828\"></i>failed</span><span><i class=\"swatch\" "
        u"style=\"border:1px solid #777\"></i>cut off (at the cut)</span><span><i "
        u"class=\"swatch\" style=\"background:#f6d6a8\"></i>host busy above 90 %</span></p>\n"_s;
    html += u"<p class=\"note\">Each address has a time scale of its own, fitted to its "
            u"slowest load, so that a fast page is not flattened by a slow one: read the axis "
            u"before comparing two charts. All share the run's time line; the histogram of "
            u"load times below puts every load on one scale.</p>\n"_s;
    if (every > 1) {
        html += u"<p class=\"note\">%1 loads: every %2th is drawn.</p>\n"_s.arg(points.size())
                    .arg(every);
    }
    const Frame frame;
    // One chart per statistics row; a point belongs to the row whose index equals point.address.
    for (std::size_t row = 0; row < statistics.rows().size(); ++row) {
        const QString& address = statistics.rows()[row].address;
        html += u"<h3 class=\"address\">%1</h3>\n"_s.arg(address.toHtmlEscaped());
        QString svg = svgOpen(frame, u"Load time over the run: "_s + address);
        // Busy spans, merged; the scale of this address's own loads.
        std::vector<std::pair<qint64, qint64>> spans;
        // Only this address's loads set the scale, with a floor of 1.
        double slowest = 1;
        for (const Report::Point& point : points) {
            if (point.address == static_cast<int>(row)) {
                slowest = std::max(slowest, static_cast<double>(point.ms));
            }
            if (point.busy && point.address == static_cast<int>(row)) {
                // Each busy load spans from its start to its start plus its ms, at least 1 ms. The
                // spans are then sorted and merged: [0,500], [400,900] and [1000,1200] become
                // [0,900] and [1000,1200].
                spans.emplace_back(point.startMs, point.startMs + std::max<qint64>(point.ms, 1));
            }
        }
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<qint64, qint64>> merged;
        for (const auto& span : spans) {
            if (!merged.empty() && span.first <= merged.back().second) {
                merged.back().second = std::max(merged.back().second, span.second);
            } else {
                merged.push_back(span);
            }
        }
        // Maps a time in epoch ms to x, measured from the run's first start across the whole run.
        const auto xOf = [&](qint64 ms) {
            return frame.left + static_cast<double>(ms - first) / 1000.0 / seconds * frame.width;
        };
        for (const auto& [from, to] : merged) {
            // A busy span is drawn at least 1 px wide, so that a short one stays visible.
            svg += u"<rect class=\"busy\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"/>\n"_s.arg(
                number(xOf(from), 1), number(frame.top),
                number(std::max(1.0, xOf(to) - xOf(from)), 1), number(frame.height));
        }
        const Scale scale = scaleFor(slowest, false);
        const double topMs = scale.top;
        svg += yAxis(frame, scale, u"ms"_s);
        std::size_t index = 0;
        for (const Report::Point& point : points) {
            // `index` counts only this address's loads, so thinning takes every k-th load of each
            // address.
            if (point.address != static_cast<int>(row) || index++ % every != 0) {
                continue;
            }
            // Loads slower than the scale's top are clamped to the frame's top edge.
            const double y = frame.bottom() - std::min(1.0, point.ms / topMs) * frame.height;
            svg += u"<circle class=\"load %1\" cx=\"%2\" cy=\"%3\" r=\"2.5\"/>\n"_s.arg(
                outcomeName(point.outcome), number(xOf(point.startMs), 1), number(y, 1));
        }
        svg += timeAxis(frame, seconds) + u"</svg>\n"_s;
        html += svg;
    }

    // A histogram of the load times of the loads that ended.
    const std::vector<double>& ms = total.samples(Figure::ms).sorted();
    html += u"<h2>Load times</h2>\n"_s;
    if (!ms.empty()) {
        constexpr int bins = 40;
        const double top = std::max(1.0, ms.back());
        // Bin width comes from niceStep for about 40 bins. There is one extra bin so that the
        // slowest value always has one: with width 50 and a top of exactly 1250, the index is 25
        // and there are 26 bins.
        const double width = niceStep(top, bins);
        std::vector<int> counts(static_cast<std::size_t>(std::ceil(top / width)) + 1, 0);
        for (double value : ms) {
            ++counts[static_cast<std::size_t>(value / width)];
        }
        // The y scale is fitted to the fullest bin.
        const Scale scale = scaleFor(*std::max_element(counts.begin(), counts.end()), true);
        const double most = scale.top;
        QString svg = svgOpen(frame, u"Load times of the loads that ended"_s);
        svg += yAxis(frame, scale, u"loads"_s);
        const double barWidth = frame.width / static_cast<double>(counts.size());
        for (std::size_t i = 0; i < counts.size(); ++i) {
            // A bar's height is its count as a share of the scale's top.
            const double h = static_cast<double>(counts[i]) / most * frame.height;
            svg += u"<rect class=\"bin\" x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"><title>%5–%6 "
                   u"ms: "
                   u"%7</title></rect>\n"_s
                       .arg(number(frame.left + i * barWidth, 1), number(frame.bottom() - h, 1),
                            number(std::max(1.0, barWidth - 1), 1), number(h, 1), number(i * width),
                            number((i + 1) * width))
                       .arg(counts[i]);
        }
        // Labels a widest one's width and a gap apart, at most eight of them.
        const double labelWidth = textWidth(number((counts.size() - 1) * width) + u" ms"_s) + 12;
        // At least 1, no more than about eight labels, and labels never closer than one label's
        // width. Example: 26 bins of 30.8 px with 60 px labels give max(1, 3, 2) = 3.
        const auto stride = std::max<std::size_t>(
            {1, counts.size() / 8, static_cast<std::size_t>(std::ceil(labelWidth / barWidth))});
        for (std::size_t i = 0; i < counts.size(); i += stride) {
            svg += u"<text class=\"tick\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3 ms</text>\n"_s
                       .arg(number(frame.left + i * barWidth, 1), number(frame.bottom() + 16),
                            number(i * width));
        }
        html += svg + u"</svg>\n"_s;
    }

    // Outcomes over time: the loads of each slice, stacked by outcome.
    const std::vector<Report::Slice> slices = report.timeSeries();
    // The heading shows sliceMs in whole seconds.
    html += u"<h2>Outcomes over time (per %1 s)</h2>\n"_s.arg(Report::sliceMs / 1000);
    if (!slices.empty()) {
        // Starts at 1, so the scale has a nonzero top even when every slice is empty.
        int most = 1;
        for (const Report::Slice& slice : slices) {
            most = std::max(most, slice.loads);
        }
        const Scale scale = scaleFor(most, true);
        QString svg = svgOpen(frame, u"Outcomes over time"_s);
        svg += yAxis(frame, scale, u"loads"_s);
        const double sliceSeconds = Report::sliceMs / 1000.0;
        // Slots cover the whole run, so a bar's width does not depend on how many slices had
        // loads, and each slice sits at its own time.
        const double runSlices = std::max(1.0, std::ceil(seconds / sliceSeconds));
        const double barWidth = frame.width / runSlices;
        for (const Report::Slice& slice : slices) {
            const double x = frame.left + static_cast<double>(slice.startMs - first) / 1000.0 /
                                              sliceSeconds * barWidth;
            double y = frame.bottom();
            // Outcomes stack from the bottom: ok, HTTP errors, failed, then cut off. Only nonzero
            // counts get a rectangle, and a zero count moves `y` by nothing.
            for (const auto& [count, kind] : {std::pair{slice.ok, u"ok"_s},
                                              {slice.httpErrors, u"http-error"_s},
                                              {slice.failed, u"failed"_s},
                                              {slice.cutOff, u"cut-off"_s}}) {
                const double h = static_cast<double>(count) / scale.top * frame.height;
                if (count > 0) {
                    svg +=
                        u"<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"><title>"
                        u"%6 %1</title></rect>\n"_s
                            .arg(kind, number(x, 1), number(y - h, 1),
                                 number(std::max(1.0, barWidth - 1), 1), number(h, 1))
                            .arg(count);
                }
                y -= h;
            }
        }
        // The axis spans the whole slots, which can run past the run's end, so its ticks line up
        // with the bars.
        svg += timeAxis(frame, runSlices * sliceSeconds) + u"</svg>\n"_s;
        html += svg;
        html +=
            u"<p class=\"legend\"><span><i class=\"swatch\" style=\"background:#4c9a52\"></i>ok"
            u"</span><span><i class=\"swatch\" style=\"background:#e08a00\"></i>HTTP error</span>"
            u"<span><i class=\"swatch\" style=\"background:#c62828\"></i>failed</span><span><i "
            u"class=\"swatch\" style=\"background:#9e9e9e\"></i>cut off</span></p>\n"_s;
    }

    // Web Vitals per address at p75, against the usual bounds.
    html +=
        u"<h2>What visitors see (p75)</h2>\n<p class=\"note\">Against the usual bounds: "
        u"good up to the green zone's end, poor beyond the yellow one (TTFB 800 / 1800 ms, "
        u"FCP 1800 / 3000 ms, LCP 2500 / 4000 ms, CLS 0.1 / 0.25).</p>\n<table><tr><th "
        u"class=\"address\">address</th><th>TTFB</th><th>FCP</th><th>LCP</th><th>CLS</th></tr>\n"_s;
    // Uses the same bounds as the note above: TTFB 800/1800, FCP 1800/3000, LCP 2500/4000 and CLS
    // 0.1/0.25, with CLS shown to three decimals and no unit.
    const auto vitals = [](const AddressRow& row) {
        return u"<tr><td class=\"address\" title=\"%1\">%1</td>"_s.arg(
                   row.address.toHtmlEscaped()) +
               vitalCell(row.ttfbP75Ms, {800, 1800}, 0, u" ms"_s) +
               vitalCell(row.fcpP75Ms, {1800, 3000}, 0, u" ms"_s) +
               vitalCell(row.lcpP75Ms, {2500, 4000}, 0, u" ms"_s) +
               vitalCell(row.clsP75, {0.1, 0.25}, 3, QString()) + u"</tr>\n"_s;
    };
    // Rows appear in the same order as the per-address table, with the total row last.
    for (const AddressRow& row : rows) {
        html += vitals(row);
    }
    html += vitals(totalRow) + u"</table>\n"_s;
    html += u"<p class=\"note\">Percentiles by nearest rank over the raw loads. Made by VanTrel."
            u"</p>\n</body></html>\n"_s;
    return html;
}
