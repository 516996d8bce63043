/*
 * Summarises a run, built one record at a time, and renders it as text, CSV, JSON, JUnit XML or
 * HTML. Report::add passes each record to the load statistics, load levels and journeys, widens
 * the first and last start and the last end, and keeps one point per load. render then derives the
 * address rows, a total row, the threshold results and a time series from that state. One table of
 * columns fixes the headings and cells shared by the text, CSV and JSON outputs, so all three keep
 * the same order.
 */
#include "report.h"

#include "bendreport.h"
#include "csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// A missing figure becomes JSON null; with decimals given, the value is rounded, e.g. 1.23456 to 3
// decimals is round(1234.56) / 1000 = 1.235.
QJsonValue optional(const std::optional<double>& value, int decimals = -1) {
    if (!value) {
        return QJsonValue();
    }
    if (decimals < 0) {
        return *value;
    }
    const double scale = std::pow(10.0, decimals);
    return std::round(*value * scale) / scale;
}

// A column of the text, CSV and JSON reports: its heading, and the row's value under it, a
// number where it is one and null where it does not exist.
struct Column {
    QString heading;
    std::function<QJsonValue(const AddressRow&)> value;
};

// Reads an int member of the row through a pointer to member, so one helper serves every count
// column.
Column count(QString heading, int AddressRow::*member) {
    return {std::move(heading),
            [member](const AddressRow& row) { return QJsonValue(row.*member); }};
}

// A figure, to `decimals` where given.
Column figure(QString heading, std::optional<double> AddressRow::*member, int decimals = -1) {
    // The member pointer and the decimals are captured by value, so the column keeps working after
    // this call returns.
    return {std::move(heading),
            [member, decimals](const AddressRow& row) { return optional(row.*member, decimals); }};
}

// This order is the order of headings and cells in every table; the JSON objects pair the i-th
// value with the i-th heading, so adding or moving a column here changes the text, CSV and JSON
// outputs together.
const std::vector<Column> columns = {
    {u"address"_s, [](const AddressRow& row) { return QJsonValue(row.address); }},
    count(u"loads"_s, &AddressRow::loads),
    count(u"ok"_s, &AddressRow::ok),
    count(u"http_errors"_s, &AddressRow::httpErrors),
    count(u"failed"_s, &AddressRow::failed),
    count(u"cut_off"_s, &AddressRow::cutOff),
    figure(u"median_ms"_s, &AddressRow::medianMs),
    figure(u"p75_ms"_s, &AddressRow::p75Ms),
    figure(u"p95_ms"_s, &AddressRow::p95Ms),
    figure(u"p99_ms"_s, &AddressRow::p99Ms),
    figure(u"max_ms"_s, &AddressRow::maxMs),
    figure(u"loads_per_s"_s, &AddressRow::loadsPerSecond, 3),
    count(u"busy_loads"_s, &AddressRow::busy),
    figure(u"ttfb_p75_ms"_s, &AddressRow::ttfbP75Ms, 1),
    figure(u"fcp_p75_ms"_s, &AddressRow::fcpP75Ms, 1),
    figure(u"lcp_p75_ms"_s, &AddressRow::lcpP75Ms, 1),
    figure(u"cls_p75"_s, &AddressRow::clsP75, 3),
    {u"failed_requests"_s,
     [](const AddressRow& row) { return QJsonValue(static_cast<double>(row.failedRequests)); }}};

// The values of a row, column by column.
QJsonArray values(const AddressRow& row) {
    QJsonArray array;
    for (const Column& column : columns) {
        // Exactly one value per column, in column order, which the JSON and table code rely on
        // when they match values to headings by index.
        array.append(column.value(row));
    }
    return array;
}

// Text for XML 1.0, in an attribute or an element. Markup is escaped; a tab or a line end
// becomes a character reference (an attribute would read it as a blank, an element a CR as an
// LF); a character XML 1.0 forbids (a control, half of a surrogate pair, U+FFFE, U+FFFF) is
// written as \uXXXX, so that the document stays well-formed and the text can still be read.
QString xmlEscaped(const QString& text) {
    QString out;
    // Escapes only lengthen the text, so reserving its size covers the common case without
    // escapes.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.at(i);
            out += text.at(++i);
        } else if (c == u'<') {
            out += u"&lt;"_s;
        } else if (c == u'>') {
            out += u"&gt;"_s;
        } else if (c == u'&') {
            out += u"&amp;"_s;
        } else if (c == u'"') {
            out += u"&quot;"_s;
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // The code is written in decimal, so a tab becomes &#9; and a line feed &#10;.
            out += u"&#"_s + QString::number(c) + u';';
        } else if (c < 0x20 || QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            out += u"\\u"_s + QString::number(c, 16).toUpper().rightJustified(4, u'0');
        } else {
            out += QChar(c);
        }
    }
    return out;
}

// A cell that a spreadsheet would take for a formula (one that starts with =, +, -, @, a tab or
// a CR) starts with a ' instead, as OWASP advises for CSV that people open.
QString inertCell(const QString& cell) {
    static const QString formulaStarts = u"=+-@\t\r"_s;
    // An empty cell is returned as it is; "=1+2" becomes "'=1+2" and "-5" becomes "'-5".
    return !cell.isEmpty() && formulaStarts.contains(cell.front()) ? u'\'' + cell : cell;
}

QString text(const QJsonValue& value) {
    // A missing figure leaves its cell empty; a number is printed with up to 12 significant
    // digits, so 0.1 + 0.2 prints as 0.3.
    if (value.isNull()) {
        return QString();
    }
    return value.isString() ? value.toString() : QString::number(value.toDouble(), 'g', 12);
}

// Counted things: "1 run", "3 runs".
QString counted(qint64 count, const QString& one, const QString& many) {
    // Only a count of exactly 1 takes the singular, so 0 gives "0 runs".
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

QString wholeMs(const std::optional<double>& value) {
    // Rounded to whole milliseconds, so 4199.6 gives "4200 ms"; a missing time gives "-".
    return value ? QString::number(*value, 'f', 0) + u" ms"_s : u"-"_s;
}

// "#6 waitForElement: no element matches #added within 5000 ms"
QString failureText(const Journeys::Failure& failure) {
    const QString step = u'#' + QString::number(failure.step);
    // An empty type is left out, giving "#6: reason"; an empty reason reads "no reason given".
    const QString where = failure.type.isEmpty() ? step : step + u' ' + failure.type;
    return where + u": "_s + (failure.reason.isEmpty() ? u"no reason given"_s : failure.reason);
}

// "6 runs: 3 completed, 2 failed, 1 cut off, 5 steps not reached; p50 4200 ms, p75 5100 ms,
// p95 5100 ms"
QString runsText(const Journeys::Journey& journey) {
    QString text = counted(journey.runs, u"run"_s, u"runs"_s) +
                   u": %1 completed, %2 failed, %3 cut off"_s.arg(journey.completed)
                       .arg(journey.failed)
                       .arg(journey.cutOff);
    // Unreached steps are mentioned only when there are some.
    if (journey.notReached > 0) {
        text += u", "_s + counted(journey.notReached, u"step"_s, u"steps"_s) + u" not reached"_s;
    }
    return text + u"; p50 %1, p75 %2, p95 %3"_s.arg(wholeMs(journey.statistic(Statistic::p50)),
                                                    wholeMs(journey.statistic(Statistic::p75)),
                                                    wholeMs(journey.statistic(Statistic::p95)));
}

QString journeysText(const Journeys& journeys) {
    // The leading line break sets this block apart from the table or threshold lines written
    // before it.
    QString out = u"\nJourneys (each run from its first step to the step that ended it; times of "
                  u"the runs that completed):\n"_s;
    for (const Journeys::Journey& journey : journeys.journeys()) {
        out += journey.name + u": "_s + runsText(journey) + u'\n';
        for (const Journeys::Failure& failure : journey.failuresByStep()) {
            // Each failure is indented under its journey, e.g. "  2 failed at #6 waitForElement:
            // …".
            out += u"  %1 failed at "_s.arg(failure.runs) + failureText(failure) + u'\n';
        }
    }
    return out;
}

QJsonArray journeysJson(const Journeys& journeys) {
    QJsonArray array;
    for (const Journeys::Journey& journey : journeys.journeys()) {
        QJsonArray failures;
        for (const Journeys::Failure& failure : journey.failuresByStep()) {
            failures.append(QJsonObject{{u"step"_s, failure.step},
                                        {u"label"_s, failure.label},
                                        {u"reason"_s, failure.reason},
                                        {u"runs"_s, failure.runs}});
        }
        QJsonArray steps;
        for (const auto& [number, step] : journey.steps) {
            steps.append(QJsonObject{{u"step"_s, number},
                                     {u"type"_s, step.type},
                                     {u"label"_s, step.label},
                                     {u"median_ms"_s, optional(step.medianMs())}});
        }
        array.append(QJsonObject{{u"journey"_s, journey.name},
                                 {u"runs"_s, journey.runs},
                                 {u"completed"_s, journey.completed},
                                 {u"failed"_s, journey.failed},
                                 {u"cut_off"_s, journey.cutOff},
                                 {u"not_reached"_s, journey.notReached},
                                 {u"p50_ms"_s, optional(journey.statistic(Statistic::p50))},
                                 {u"p75_ms"_s, optional(journey.statistic(Statistic::p75))},
                                 {u"p95_ms"_s, optional(journey.statistic(Statistic::p95))},
                                 {u"failures"_s, failures},
                                 {u"steps"_s, steps}});
    }
    return array;
}

} // namespace

bool Report::isFormat(const QString& format) {
    // html is accepted here, but render hands it to htmlReport before any table is built.
    return QStringList{u"text"_s, u"csv"_s, u"json"_s, u"junit"_s, u"html"_s}.contains(format);
}

void Report::add(const LoadRecord& record) {
    m_statistics.add(record);
    m_levels.add(record);
    m_journeys.add(record);
    const qint64 start = record.startMs;
    // Each bound starts at the first record's value and then only widens; lastEnd takes start plus
    // duration, so a long load that started early can end last.
    m_firstStart = m_firstStart ? std::min(*m_firstStart, start) : start;
    m_lastStart = m_lastStart ? std::max(*m_lastStart, start) : start;
    m_lastEnd = m_lastEnd ? std::max(*m_lastEnd, start + record.ms) : start + record.ms;
    // The row exists because m_statistics.add has just run. Its index is its offset in rows(),
    // taken by pointer subtraction now, because a later add may reallocate the vector.
    const auto* row = m_statistics.row(record.rowName());
    m_points.push_back({start, record.ms, static_cast<int>(row - m_statistics.rows().data()),
                        record.outcome, LoadStatistics::busy(record)});
}

std::optional<double> Report::runSeconds() const {
    const int n = m_statistics.total().loads;
    // With fewer than two loads, or all of them starting in the same millisecond, there is no run
    // length and so no loads per second. For example, 5 loads starting at 0 and 4000 ms give 4 s ×
    // 5 / 4 = 5 s.
    if (n < 2 || !m_firstStart || !m_lastStart || *m_lastStart <= *m_firstStart) {
        return std::nullopt;
    }
    // n loads started over (last - first): each load stands for one step of the run.
    return static_cast<double>(*m_lastStart - *m_firstStart) / 1000.0 * n / (n - 1);
}

std::vector<Report::Slice> Report::timeSeries() const {
    std::vector<Slice> slices;
    // Without any record there is no first start and no slice.
    if (!m_firstStart) {
        return slices;
    }
    // The map keeps the slices in time order, and a slice with no load is never created, so the
    // series can have gaps.
    std::map<qint64, std::pair<Slice, Samples>> byStart;
    for (const Point& point : m_points) {
        // A start 25 000 ms after the first gives at = 2, a slice starting 20 000 ms after the
        // first.
        const qint64 at = (point.startMs - *m_firstStart) / sliceMs;
        auto& [slice, ms] = byStart[at];
        slice.startMs = *m_firstStart + at * sliceMs;
        ++slice.loads;
        slice.ok += point.outcome == LoadOutcome::ok ? 1 : 0;
        slice.httpErrors += point.outcome == LoadOutcome::httpError ? 1 : 0;
        slice.failed += point.outcome == LoadOutcome::failed ? 1 : 0;
        slice.cutOff += point.outcome == LoadOutcome::cutOff ? 1 : 0;
        slice.busy += point.busy ? 1 : 0;
        // Cut-off loads count among the outcomes but not among the times, since they have no load
        // time.
        if (point.outcome != LoadOutcome::cutOff) {
            ms.add(static_cast<double>(point.ms));
        }
    }
    for (auto& [at, entry] : byStart) {
        // p50 and p95 are none where every load of the slice was cut off.
        entry.first.p50 = entry.second.statistic(Statistic::p50);
        entry.first.p95 = entry.second.statistic(Statistic::p95);
        slices.push_back(entry.first);
    }
    return slices;
}

std::vector<AddressRow> Report::addressRows() const {
    const std::optional<double> seconds = runSeconds();
    std::vector<AddressRow> rows;
    rows.reserve(m_statistics.rows().size());
    for (const AddressStatistics& statistics : m_statistics.rows()) {
        // Every row gets the same run length, so a row's loads per second is measured over the
        // whole run.
        rows.push_back(AddressRow::of(statistics, statistics.address, seconds));
    }
    return rows;
}

AddressRow Report::totalRow() const {
    return AddressRow::of(m_statistics.total(), u"total"_s, runSeconds());
}

std::vector<ThresholdResult> Report::thresholdResults() const {
    std::vector<ThresholdResult> results;
    for (const Threshold& threshold : m_thresholds) {
        // Each threshold is judged on the whole statistics, the start counts and the journeys, in
        // the order the thresholds were set.
        results.push_back(evaluate(threshold, m_statistics, m_starts, &m_journeys));
    }
    return results;
}

QString Report::render(const QString& format) const {
    if (format == u"html"_s) {
        // HTML is built from the report itself and skips the shared rows below.
        return htmlReport(*this);
    }
    const std::optional<double> seconds = runSeconds();
    const std::vector<AddressRow> byAddress = addressRows();
    QList<QJsonArray> rows;
    for (const AddressRow& row : byAddress) {
        rows.append(values(row));
    }
    // The total row always comes after the address rows.
    rows.append(values(totalRow()));
    const std::vector<ThresholdResult> results = thresholdResults();

    if (format == u"json"_s) {
        QJsonArray addresses;
        for (const QJsonArray& fields : rows) {
            QJsonObject object;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                // Field i goes under column i's heading; this holds because values() emits one
                // field per column, in order.
                object.insert(columns[static_cast<std::size_t>(i)].heading, fields[i]);
            }
            addresses.append(object);
        }
        QJsonArray series;
        for (const Slice& slice : timeSeries()) {
            series.append(QJsonObject{{u"start"_s, isoTime(slice.startMs)},
                                      {u"seconds"_s, sliceMs / 1000},
                                      {u"loads"_s, slice.loads},
                                      {u"ok"_s, slice.ok},
                                      {u"http_errors"_s, slice.httpErrors},
                                      {u"failed"_s, slice.failed},
                                      {u"cut_off"_s, slice.cutOff},
                                      {u"p50_ms"_s, optional(slice.p50)},
                                      {u"p95_ms"_s, optional(slice.p95)},
                                      {u"busy_loads"_s, slice.busy}});
        }
        QJsonArray thresholds;
        for (const ThresholdResult& result : results) {
            thresholds.append(QJsonObject{{u"threshold"_s, result.threshold.text},
                                          {u"passed"_s, result.passed},
                                          {u"measured"_s, optional(result.measured)},
                                          {u"loads"_s, result.loads},
                                          {u"busy_loads"_s, result.busyLoads}});
        }
        QJsonObject document{{u"addresses"_s, addresses},
                             {u"run_seconds"_s, optional(seconds, 3)},
                             {u"time_series"_s, series}};
        // Thresholds, journeys and load levels appear only when there is something to show.
        if (!results.empty()) {
            document.insert(u"thresholds"_s, thresholds);
        }
        if (!m_journeys.empty()) {
            document.insert(u"journeys"_s, journeysJson(m_journeys));
        }
        if (m_levels.varies()) {
            document.insert(u"load_levels"_s, bendJson(m_levels, m_thresholds));
        }
        // Indented JSON, decoded from its UTF-8 bytes.
        return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
    }
    if (format == u"junit"_s) {
        // One test case per threshold; without thresholds, one per address (and per journey's
        // step), which fails when a load of it failed or got an error status, and one per
        // journey, which fails when a run of it failed.
        QString cases;
        int failures = 0;
        int tests = 0;
        // Every test case carries the run's whole length, or 0 when there is none.
        const QString time = QString::number(seconds.value_or(0), 'f', 3);
        // Captures by reference, appending to cases and counting tests and failures. Only the name
        // and the text are escaped, so the group and failure type passed in are fixed strings.
        const auto testCase = [&](const QString& group, const QString& name,
                                  const QString& failureType, const QString& text, bool failed) {
            ++tests;
            cases += u"    <testcase classname=\"%1\" name=\"%2\" time=\"%3\">\n"_s.arg(
                group, xmlEscaped(name), time);
            if (failed) {
                ++failures;
                cases += u"      <failure type=\"%1\" message=\"%2\"/>\n"_s.arg(failureType,
                                                                                xmlEscaped(text));
            }
            // The text appears in system-out whether or not the case failed.
            cases +=
                u"      <system-out>%1</system-out>\n    </testcase>\n"_s.arg(xmlEscaped(text));
        };
        for (const ThresholdResult& result : results) {
            testCase(u"vantrel.thresholds"_s, result.threshold.text, u"threshold"_s,
                     result.describe(), !result.passed);
        }
        // Address and journey cases are written only when there are no thresholds.
        if (results.empty()) {
            for (const AddressRow& row : byAddress) {
                const QString summary =
                    u"%1 loads: %2 ok, %3 HTTP errors, %4 failed, %5 cut off; median %6 ms"_s
                        .arg(row.loads)
                        .arg(row.ok)
                        .arg(row.httpErrors)
                        .arg(row.failed)
                        .arg(row.cutOff)
                        .arg(row.medianMs ? QString::number(*row.medianMs) : u"-"_s);
                testCase(u"vantrel.addresses"_s, row.address, u"loads"_s, summary,
                         row.failed + row.httpErrors > 0);
            }
            for (const Journeys::Journey& journey : m_journeys.journeys()) {
                QString summary = runsText(journey);
                for (const Journeys::Failure& failure : journey.failuresByStep()) {
                    summary += u"\n%1 failed at "_s.arg(failure.runs) + failureText(failure);
                }
                testCase(u"vantrel.journeys"_s, journey.name, u"runs"_s, summary,
                         journey.failed > 0);
            }
        }
        // The suite name follows the kinds of cases written above.
        const QString suite = !results.empty()     ? u"vantrel thresholds"_s
                              : m_journeys.empty() ? u"vantrel addresses"_s
                                                   : u"vantrel addresses and journeys"_s;
        // Tests and failures repeat on both elements. The last arg fills %3, %4 and %5 in one
        // pass, so a % sequence inside the escaped cases is not replaced again.
        return u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               u"<testsuites name=\"vantrel\" tests=\"%1\" failures=\"%2\" time=\"%3\">\n"
               u"  <testsuite name=\"%4\" tests=\"%1\" failures=\"%2\" errors=\"0\" "
               u"skipped=\"0\" time=\"%3\">\n%5  </testsuite>\n</testsuites>\n"_s.arg(tests)
                   .arg(failures)
                   .arg(time, suite, cases);
    }
    QStringList headings;
    for (const Column& column : columns) {
        headings.append(column.heading);
    }
    // The headings form the first row, so the column widths also cover them.
    QList<QStringList> table = {headings};
    for (const QJsonArray& values : rows) {
        QStringList fields;
        for (const QJsonValue& value : values) {
            // Only string cells, such as the address, go through inertCell, and only in CSV.
            fields.append(format == u"csv"_s && value.isString() ? inertCell(text(value))
                                                                 : text(value));
        }
        table.append(fields);
    }
    QString out;
    if (format == u"csv"_s) {
        for (const QStringList& fields : table) {
            // csv::line gives one encoded line per row, decoded here as UTF-8.
            out += QString::fromUtf8(csv::line(fields));
        }
        return out;
    }
    // Text: columns padded to their widest cell, the address left and numbers right.
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList& fields : table) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Each width is the widest cell of its column over the headings and every row, the
            // total row included.
            widths[i] = std::max(widths[i], fields[i].size());
        }
    }
    for (const QStringList& fields : table) {
        QStringList padded;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            padded.append(i == 0 ? fields[i].leftJustified(widths[i])
                                 : fields[i].rightJustified(widths[i]));
        }
        // Columns are separated by two spaces, and trimmed drops any blanks at the ends of the
        // line.
        out += padded.join(u"  "_s).trimmed() + u'\n';
    }
    // The threshold verdicts, the journeys and the load-level text follow the table in that order.
    for (const ThresholdResult& result : results) {
        out += (result.passed ? u"threshold passed: "_s : u"threshold failed: "_s) +
               result.describe() + u'\n';
    }
    if (!m_journeys.empty()) {
        out += journeysText(m_journeys);
    }
    if (m_levels.varies()) {
        out += bendText(m_levels, m_thresholds);
    }
    return out;
}
