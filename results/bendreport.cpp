/*
 * Renders the breakdown by level of active users in three forms: a padded text table, a JSON
 * object, and an HTML section with two inline SVG charts. All three draw on the same LoadLevels
 * queries: levels() for the rows, busySeconds() for the spans when the load generator was busy,
 * and verdicts(thresholds) for each rule's first failing level. Each public function makes those
 * queries itself and keeps nothing between calls. The helpers in the anonymous namespaces format
 * optional figures, word the busy note, place users on a shared x axis and draw the dashed fail
 * marks.
 */
#include "bendreport.h"

#include "svgchart.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// `rate` is a fraction, shown as a percentage with one decimal: 0.0123 becomes "1.2 %".
QString percent(double rate) {
    return QString::number(rate * 100, 'f', 1) + u" %"_s;
}

// Rounds to a whole number; a level without that figure shows a dash, so the column keeps its
// place.
QString whole(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 0) : u"-"_s;
}

// What the busy seconds mean for the figures, or nothing when the generator was never busy.
QString busyNote(const LoadLevels& levels) {
    // With no busy spans this returns an empty string, and every caller tests it with isEmpty() to
    // leave the note out.
    const auto spans = levels.busySeconds();
    if (spans.empty()) {
        return QString();
    }
    // The two arg() calls run in order: busyHost fills %1, and the span text then fills %2, the
    // lowest place left.
    return u"The load generator was busy above %1 % at %2 (from the run's first start): figures "
           u"taken then may be the generator's, not the site's"_s.arg(LoadStatistics::busyHost)
               .arg(LoadLevels::spansText(spans));
}

} // namespace

// Builds every row as strings first, with the headings as row 0, so that the column widths can be
// measured over headings and values alike before any padding is done.
QString bendText(const LoadLevels& levels, const std::vector<Threshold>& thresholds) {
    const QStringList headings = {u"active_users"_s, u"loads"_s, u"p50_ms"_s, u"p95_ms"_s,
                                  u"error_rate"_s};
    QList<QStringList> table = {headings};
    for (const LoadLevels::Level& level : levels.levels()) {
        table.append({QString::number(level.users), QString::number(level.loads),
                      whole(level.p50Ms), whole(level.p95Ms), percent(level.errorRate())});
    }
    // One width per heading; every row appends exactly five fields, matching the five headings, so
    // `i` stays in range.
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList& fields : table) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Example: the heading "active_users" is 12 characters, so a level of "5" users is
            // padded to 12 as well.
            widths[i] = std::max(widths[i], fields[i].size());
        }
    }
    // The text starts with a newline, so the section opens on a line of its own after whatever
    // text comes before it.
    QString out = u"\nwhere it bends (by the users active when each load started):\n"_s;
    for (const QStringList& fields : table) {
        QStringList padded;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Right-justified, so numbers of different lengths line up on their last digit.
            padded.append(fields[i].rightJustified(widths[i]));
        }
        out += padded.join(u"  "_s) + u'\n';
    }
    if (const QString note = busyNote(levels); !note.isEmpty()) {
        out += note + u'\n';
    }
    // One line per rule: its text, then how its verdict reads.
    for (const LoadLevels::Verdict& verdict : levels.verdicts(thresholds)) {
        out += verdict.threshold.text + u": "_s + verdict.describe() + u'\n';
    }
    return out;
}

// Uses the same keys as the text table's headings. Missing percentiles become JSON null, so every
// row has all five keys.
QJsonObject bendJson(const LoadLevels& levels, const std::vector<Threshold>& thresholds) {
    const auto optional = [](const std::optional<double>& value) {
        return value ? QJsonValue(*value) : QJsonValue();
    };
    QJsonArray rows;
    for (const LoadLevels::Level& level : levels.levels()) {
        rows.append(QJsonObject{{u"active_users"_s, level.users},
                                {u"loads"_s, level.loads},
                                {u"p50_ms"_s, optional(level.p50Ms)},
                                {u"p95_ms"_s, optional(level.p95Ms)},
                                {u"error_rate"_s, std::round(level.errorRate() * 1e4) / 1e4}});
    }
    // Each span becomes a from_s/to_s pair. The array is written even when empty, unlike the
    // thresholds.
    QJsonArray busy;
    for (const LoadLevels::Span& span : levels.busySeconds()) {
        busy.append(QJsonObject{{u"from_s"_s, span.from}, {u"to_s"_s, span.to}});
    }
    QJsonArray verdicts;
    for (const LoadLevels::Verdict& verdict : levels.verdicts(thresholds)) {
        verdicts.append(QJsonObject{
            {u"threshold"_s, verdict.threshold.text},
            {u"first_failing_users"_s,
             verdict.firstFailingUsers ? QJsonValue(*verdict.firstFailingUsers) : QJsonValue()},
            {u"measured"_s, optional(verdict.measured)},
            {u"loads"_s, verdict.loads},
            {u"text"_s, verdict.describe()}});
    }
    QJsonObject object{{u"levels"_s, rows}, {u"busy_seconds"_s, busy}};
    // Without thresholds the key is left out entirely rather than written as an empty array.
    if (!verdicts.isEmpty()) {
        object.insert(u"thresholds"_s, verdicts);
    }
    return object;
}

namespace {

using namespace svgchart;

// The two line colours are shared by the load-time chart and its legend, so a swatch always
// matches its line.
const QString p50Colour = u"#2f6fba"_s;
const QString p95Colour = u"#e08a00"_s;
const QString errorColour = u"#c62828"_s;
// The colour of the dashed fail marks, their labels and the legend entry that names them.
const QString failColour = u"#b42318"_s;

// The x axis of the active users, from 0 to `top`, and where a level stands on it.
struct UsersAxis {
    // The plotting area; x() maps 0..top linearly onto frame.left..frame.left + frame.width.
    Frame frame;
    // Kept at 1 until bendHtml sets it, so x() never divides by zero.
    double top = 1;
    // Example: left 50, width 800, top 40, 10 users gives 50 + 10 / 40 * 800 = 250.
    double x(double users) const { return frame.left + users / top * frame.width; }
    QString draw() const {
        QString svg;
        // Takes niceStep's step for `top` and about 8 ticks, rounded up to whole users and never
        // below 1, so every tick falls on a whole number of users.
        const double step = std::max(1.0, std::ceil(niceStep(top, 8)));
        // The 1.0001 slack lets the tick at `top` itself be drawn even when repeated additions
        // land a hair past it.
        for (double u = 0; u <= top * 1.0001; u += step) {
            svg +=
                u"<text class=\"tick\" x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>\n"_s.arg(
                    number(x(u), 1), number(frame.bottom() + 16), number(u));
        }
        // The caption sits at the right end, below the tick labels (29 px below the frame, against
        // 16 px for the ticks).
        svg += u"<text class=\"tick\" x=\"%1\" y=\"%2\" text-anchor=\"end\">active users</text>\n"_s
                   .arg(number(frame.left + frame.width), number(frame.bottom() + 29));
        return svg;
    }
};

// A dashed upright line at each rule's first failing level, named at its top if `named`.
QString failMarks(const UsersAxis& axis, const std::vector<LoadLevels::Verdict>& verdicts,
                  bool named) {
    QString svg;
    // Counts only the labels actually drawn, so each new label takes the next free row from the
    // top.
    int row = 0;
    for (const LoadLevels::Verdict& verdict : verdicts) {
        // A rule that never failed at any level gets no mark.
        if (!verdict.firstFailingUsers) {
            continue;
        }
        const double x = axis.x(*verdict.firstFailingUsers);
        // A mark in the rightmost 30 % of the frame has its label put to the left of the line so
        // it stays inside. Example: left 50, width 800 gives a threshold of 610.
        const bool right = x > axis.frame.left + axis.frame.width * 0.7;
        svg += u"<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"%4\" stroke-width=\"1.5\" "
               u"stroke-dasharray=\"5 3\"/>\n"_s.arg(number(x, 1), number(axis.frame.top),
                                                     number(axis.frame.bottom()), failColour);
        // The error-rate chart passes false: the lines repeat there, but the names are shown only
        // once, on the load-time chart.
        if (!named) {
            continue;
        }
        // The name on a pale ground, clear of the other marks' lines.
        const QString label =
            u"%1 fails from %2 users"_s.arg(verdict.threshold.text).arg(*verdict.firstFailingUsers);
        // The width is the text's estimated width plus 6 px. The ground is drawn before the text
        // so that the text lies on top of it.
        const double width = textWidth(label) + 6;
        const double left = right ? x - 4 - width : x + 4;
        // Rows step 15 px while each ground is 14 px tall, so stacked labels never overlap.
        const double y = axis.frame.top + 2 + 15 * row;
        svg += u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"14\" fill=\"#fff\" "
               u"fill-opacity=\"0.9\"/>\n"_s.arg(number(left, 1), number(y, 1), number(width, 1));
        svg += u"<text class=\"tick\" x=\"%1\" y=\"%2\" fill=\"%3\">%4</text>\n"_s.arg(
            number(left + 3, 1), number(y + 11, 1), failColour, label.toHtmlEscaped());
        ++row;
    }
    return svg;
}

// One swatch and name per (colour, name) pair, in the order given.
QString legend(const QList<std::pair<QString, QString>>& entries) {
    QString html = u"<p class=\"legend\">"_s;
    for (const auto& [colour, name] : entries) {
        html +=
            u"<span><i class=\"swatch\" style=\"background:%1\"></i>%2</span>"_s.arg(colour, name);
    }
    return html + u"</p>\n"_s;
}

} // namespace

// Writes the heading and notes, then a load-time chart, an error-rate chart and a table. Both
// charts share one UsersAxis, so the levels line up between them.
QString bendHtml(const LoadLevels& levels, const std::vector<Threshold>& thresholds) {
    // Taken once and reused by both charts and the table.
    const std::vector<LoadLevels::Level> rows = levels.levels();
    const std::vector<LoadLevels::Verdict> verdicts = levels.verdicts(thresholds);
    QString html = u"<h2>Where it bends</h2>\n<p class=\"note\">The loads by the users active "
                   u"when each started: p50 and p95 of <code>ms</code> over the loads that "
                   u"ended, and HTTP errors and failed loads of all the loads.</p>\n"_s;
    const QString note = busyNote(levels);
    if (!note.isEmpty()) {
        html += u"<p><b>"_s + note.toHtmlEscaped() + u".</b></p>\n"_s;
    }
    for (const LoadLevels::Verdict& verdict : verdicts) {
        html += u"<p><span class=\"%1\">%2</span>: %3</p>\n"_s.arg(
            verdict.firstFailingUsers ? u"failed-threshold"_s : u"passed"_s,
            verdict.threshold.text.toHtmlEscaped(), verdict.describe().toHtmlEscaped());
    }

    UsersAxis axis;
    // From 0 to a round number of users past the most, with room for the last level's bar.
    double gap = rows.back().users;
    // The narrowest step between consecutive levels, starting from the last level's count.
    // Example: levels 10, 20, 40 give min(40, 10, 20) = 10. Half of it (5) then pads the axis past
    // 40 users to 45.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        gap = std::min(gap, static_cast<double>(rows[i].users - rows[i - 1].users));
    }
    const double most = rows.back().users + gap / 2;
    // Rounds `most` up to a whole multiple of the tick step. If the step were 10, 45 would become
    // 50.
    const double usersStep = std::max(1.0, std::ceil(niceStep(most, 8)));
    axis.top = usersStep * std::ceil(most / usersStep);
    // The load time, with a rule on ms drawn at its bound.
    double slowest = 1;
    // The floor of 1 keeps the scale above zero; a level without a p95 counts as 0.
    for (const LoadLevels::Level& level : rows) {
        slowest = std::max(slowest, level.p95Ms.value_or(0));
    }
    // A ms rule judged per level also stretches the scale, so its bound line falls inside the
    // chart.
    for (const Threshold& threshold : thresholds) {
        if (LoadLevels::judgedByLevel(threshold) && threshold.figure == Figure::ms) {
            slowest = std::max(slowest, threshold.value);
        }
    }
    const Scale scale = scaleFor(slowest, false);
    // Values above the scale's top are clamped to the frame's top edge rather than drawn outside
    // it.
    const auto yOf = [&](double v, const Scale& s) {
        return axis.frame.bottom() - std::min(1.0, v / s.top) * axis.frame.height;
    };
    QString svg =
        svgOpen(axis.frame, u"Load time by active users"_s) + yAxis(axis.frame, scale, u"ms"_s);
    // A dotted grey line at each ms rule's bound, with the rule's text as its tooltip.
    for (const Threshold& threshold : thresholds) {
        if (LoadLevels::judgedByLevel(threshold) && threshold.figure == Figure::ms) {
            svg += u"<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#777\" "
                   u"stroke-dasharray=\"2 3\"><title>%4</title></line>\n"_s.arg(
                       number(axis.frame.left), number(yOf(threshold.value, scale), 1),
                       number(axis.frame.left + axis.frame.width), threshold.text.toHtmlEscaped());
        }
    }
    // One pass per percentile through a pointer to member: p50, then p95, each in its own colour.
    for (const auto& [which, colour] : {std::pair{&LoadLevels::Level::p50Ms, p50Colour},
                                        {&LoadLevels::Level::p95Ms, p95Colour}}) {
        QStringList line;
        QString marks;
        for (const LoadLevels::Level& level : rows) {
            // A level without this percentile is skipped, so the line joins its neighbours
            // directly.
            if (const auto ms = level.*which) {
                // The "x,y" string serves both the polyline's points and, split again with
                // section(), the circle's centre.
                const QString at =
                    number(axis.x(level.users), 1) + u',' + number(yOf(*ms, scale), 1);
                line.append(at);
                marks += u"<circle cx=\"%1\" cy=\"%2\" r=\"3\" fill=\"%3\"><title>%4 users: %5 "
                         u"ms</title></circle>\n"_s
                             .arg(at.section(u',', 0, 0), at.section(u',', 1, 1), colour)
                             .arg(level.users)
                             .arg(number(*ms));
            }
        }
        // The line goes before its circles, so the circles are drawn on top of it.
        svg += u"<polyline fill=\"none\" stroke=\"%1\" stroke-width=\"2\" points=\"%2\"/>\n"_s.arg(
                   colour, line.join(u' ')) +
               marks;
    }
    // Fail marks and axis labels come after the data, so they are drawn over it.
    svg += failMarks(axis, verdicts, true) + axis.draw() + u"</svg>\n"_s;
    html += u"<h3>Load time by active users</h3>\n"_s + svg +
            legend({{p50Colour, u"p50 ms"_s},
                    {p95Colour, u"p95 ms"_s},
                    {failColour, u"first level at which a rule fails"_s}});

    // The error rate, a bar per level.
    double worst = 0;
    for (const LoadLevels::Level& level : rows) {
        // The error rate in percent. The scale below is at least 1 %, so a run without errors
        // still gets an axis.
        worst = std::max(worst, level.errorRate() * 100);
    }
    const Scale rateScale = scaleFor(std::max(worst, 1.0), false);
    // 60 % of the narrowest gap in pixels, clamped to 2..40. Example: gap 10, top 50, width 800
    // gives 96, which is clamped to 40.
    const double barWidth = std::clamp(gap / axis.top * axis.frame.width * 0.6, 2.0, 40.0);
    svg =
        svgOpen(axis.frame, u"Error rate by active users"_s) + yAxis(axis.frame, rateScale, u"%"_s);
    for (const LoadLevels::Level& level : rows) {
        // Each bar runs from this y down to the frame's bottom, so its height is bottom() minus y.
        const double y = yOf(level.errorRate() * 100, rateScale);
        svg += u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"><title>%6 users: "
               u"%7 of %8 loads</title></rect>\n"_s
                   .arg(number(axis.x(level.users) - barWidth / 2, 1), number(y, 1),
                        number(barWidth, 1), number(axis.frame.bottom() - y, 1), errorColour)
                   .arg(level.users)
                   .arg(level.errors)
                   .arg(level.loads);
    }
    svg += failMarks(axis, verdicts, false) + axis.draw() + u"</svg>\n"_s;
    html += u"<h3>Error rate by active users</h3>\n"_s + svg;

    html += u"<table><tr><th>active users</th><th>loads</th><th>p50 ms</th><th>p95 ms</th>"
            u"<th>error rate</th></tr>\n"_s;
    // The same columns and formatting as the text table.
    for (const LoadLevels::Level& level : rows) {
        html +=
            u"<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n"_s.arg(level.users)
                .arg(level.loads)
                .arg(whole(level.p50Ms), whole(level.p95Ms), percent(level.errorRate()));
    }
    return html + u"</table>\n"_s;
}
