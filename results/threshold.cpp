/*
 * Parses threshold rules from text, judges them against load statistics or journey runs, and
 * describes the outcome. parse() reads an optional statistic, a figure or rate name, a comparison,
 * a value with an optional unit and an optional @scope into a Threshold, turning percentages into
 * fractions and seconds into milliseconds. evaluate() sends rules of runs to evaluateRuns; for the
 * rest it picks a scope (the total, a step's rows joined, or an address's rows) and measures it in
 * evaluateOn or from the dropped starts. judge() sets passed from the measured value, and
 * describe() writes the result as one line.
 */
#include "threshold.h"

#include "journeys.h"
#include "loadstatistics.h"

#include <QRegularExpression>

#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The names beginning journey_ are rates of journey runs; the others are rates of loads.
const QStringList rates = {u"failed_rate"_s,         u"http_error_rate"_s, u"cut_off_rate"_s,
                           u"busy_rate"_s,           u"dropped_rate"_s,    u"journey_failed_rate"_s,
                           u"journey_cut_off_rate"_s};
const QString journeyMsName = u"journey_ms"_s;

// A scope that names a journey's step: NAME#N or NAME #N. An address with a scheme keeps its
// #fragment (http://h/slides#2 is an address).
struct StepScope {
    QString journey;
    QString number;
};
std::optional<StepScope> stepScope(const QString& scope) {
    // Capture 1 must end on a non-space, so "Checkout #3" and "Checkout#3" both give journey
    // "Checkout" and number "3".
    static const QRegularExpression form(u"^(.*\\S)\\s*#([0-9]+)$"_s);
    const auto match = form.match(scope);
    if (!match.hasMatch() || match.captured(1).contains(u"://"_s)) {
        return std::nullopt;
    }
    return StepScope{match.captured(1), match.captured(2)};
}

// Whether the measured value keeps the rule; none keeps it.
void judge(ThresholdResult& result) {
    const Threshold& threshold = result.threshold;
    // passed is left untouched when nothing was measured.
    if (result.measured) {
        const double m = *result.measured;
        switch (threshold.comparison) {
        case Threshold::Comparison::less:
            result.passed = m < threshold.value;
            break;
        case Threshold::Comparison::lessOrEqual:
            result.passed = m <= threshold.value;
            break;
        case Threshold::Comparison::greater:
            result.passed = m > threshold.value;
            break;
        case Threshold::Comparison::greaterOrEqual:
            result.passed = m >= threshold.value;
            break;
        }
    }
}

// A rule of journeys' runs judged on the runs in its scope.
ThresholdResult evaluateRuns(const Threshold& threshold, const Journeys* journeys) {
    ThresholdResult result;
    result.threshold = threshold;
    const Journeys::Journey* scope = nullptr;
    if (journeys) {
        scope =
            threshold.journey.isEmpty() ? &journeys->all() : journeys->journey(threshold.journey);
    }
    // No journeys, an unknown journey or a journey without runs leaves measured empty and loads at
    // 0, which describe() reports as no runs.
    if (!scope || scope->runs == 0) {
        return result; // no run: nothing shows the rule holds
    }
    result.loads = scope->runs;
    result.completed = scope->completed;
    if (threshold.journeyMs) {
        result.measured = scope->statistic(*threshold.statistic);
    } else {
        const int count =
            threshold.rate == u"journey_failed_rate"_s ? scope->failed : scope->cutOff;
        result.measured = static_cast<double>(count) / scope->runs;
    }
    judge(result);
    return result;
}

} // namespace

// The same test parse() uses to send a rule to a journey scope: journey_ms, or a rate beginning
// journey_.
bool Threshold::ofRuns() const {
    return journeyMs || rate.startsWith(u"journey_"_s);
}

// A rate shows as a percentage to four significant digits (0.0125 gives "1.25 %"); a time below
// 100 ms keeps one decimal (42.26 gives "42.3 ms", 2500 gives "2500 ms"); any other figure gets
// three decimals.
QString thresholdValueText(double value, const Threshold& threshold) {
    if (!threshold.rate.isEmpty()) {
        return QString::number(value * 100, 'g', 4) + u" %"_s;
    }
    if (threshold.journeyMs || (threshold.figure && figures::isTime(*threshold.figure))) {
        return QString::number(value, 'f', value < 100 ? 1 : 0) + u" ms"_s;
    }
    return QString::number(value, 'f', 3);
}

std::variant<Threshold, QString> Threshold::parse(const QString& text) {
    static const QRegularExpression form(
        u"^\\s*(?:(\\w+):)?(\\w+)\\s*(<=|>=|<|>)\\s*([0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*"
        u"(ms|s|%)?\\s*(?:@(\\S.*))?$"_s);
    const auto match = form.match(text);
    if (!match.hasMatch()) {
        return u"\"%1\" is not a threshold: give STATISTIC:FIGURE<VALUE (p95:lcp_ms<2500) or "
               u"RATE<VALUE (failed_rate<1%)"_s.arg(text);
    }
    Threshold threshold;
    threshold.text = text.trimmed();
    // Names are read without regard to case: P95:LCP_MS is p95:lcp_ms.
    const QString statistic = match.captured(1).toLower();
    const QString name = match.captured(2).toLower();
    const QString op = match.captured(3);
    const QString unit = match.captured(5);
    const QString scope = match.captured(6).trimmed();
    bool ok = false;
    threshold.value = match.captured(4).toDouble(&ok);
    // A value such as 1e999 that does not fit a double fails one of these two tests.
    if (!ok || !std::isfinite(threshold.value)) {
        return u"\"%1\": the value is not a number"_s.arg(text);
    }
    threshold.comparison = op == u"<"_s    ? Comparison::less
                           : op == u"<="_s ? Comparison::lessOrEqual
                           : op == u">"_s  ? Comparison::greater
                                           : Comparison::greaterOrEqual;
    // Decided from the name alone, before the rate checks, so the scope is read the same way for
    // journey_ms and for the journey_ rates.
    const bool ofRuns =
        name == journeyMsName || (rates.contains(name) && name.startsWith(u"journey_"_s));
    if (ofRuns) {
        // The scope of a rule of runs is a journey, never one of its steps.
        if (stepScope(scope)) {
            return u"\"%1\": %2 is of a journey's whole runs: name the journey (@%3), not a "
                   u"step"_s.arg(text, name, stepScope(scope)->journey);
        }
        // An empty scope leaves the journey empty, which evaluateRuns takes as all journeys.
        threshold.journey = scope;
    } else if (const auto step = stepScope(scope)) {
        bool read = false;
        const int number = step->number.toInt(&read);
        // The pattern allows digits only, so toInt fails only on overflow; step 0 is refused.
        if (!read || number < 1) {
            return u"\"%1\": a step is a number from 1"_s.arg(text);
        }
        threshold.journey = step->journey;
        threshold.step = number;
    } else {
        // Any other scope is an address, and an empty one means the total of all loads.
        threshold.address = scope;
    }
    if (rates.contains(name)) {
        if (!statistic.isEmpty()) {
            return u"\"%1\": a rate takes no statistic"_s.arg(text);
        }
        if (unit == u"ms"_s || unit == u"s"_s) {
            return u"\"%1\": a rate is a fraction or a percentage, not a time"_s.arg(text);
        }
        // Only a bare value above 1 is refused: failed_rate<0.05 stays 0.05, failed_rate<1%
        // becomes 0.01 below, and failed_rate<5 is an error.
        if (unit.isEmpty() && threshold.value > 1) {
            // 5 meant as 5 % would be 500 %: a rule no run can break.
            return u"\"%1\": a rate without % is a fraction of the %3, at most 1; for %2 "
                   u"percent write %2%"_s.arg(text, match.captured(4),
                                              ofRuns ? u"runs"_s : u"loads"_s);
        }
        // A step scope is refused here too, since it also leaves the scope text non-empty.
        if (name == u"dropped_rate"_s && !scope.isEmpty()) {
            return u"\"%1\": dropped starts have no address"_s.arg(text);
        }
        threshold.rate = name;
        if (unit == u"%"_s) {
            threshold.value /= 100;
        }
        return threshold;
    }
    const auto figure = figures::fromName(name);
    // journey_ms has no figure yet is accepted; it is marked by journeyMs = !figure below.
    if (!figure && name != journeyMsName) {
        return u"\"%1\": unknown figure %2 (figures: ms, ttfb_ms, load_ms, fcp_ms, lcp_ms, cls, "
               u"journey_ms; rates: failed_rate, http_error_rate, cut_off_rate, busy_rate, "
               u"dropped_rate, journey_failed_rate, journey_cut_off_rate)"_s.arg(text,
                                                                                 match.captured(2));
    }
    threshold.statistic = statisticFromName(statistic);
    if (!threshold.statistic) {
        return u"\"%1\": a figure needs a statistic: p50, p75, p95, p99, max or mean"_s.arg(text);
    }
    threshold.figure = figure;
    threshold.journeyMs = !figure;
    // A time figure takes ms or s, and s is scaled up (lcp_ms<2.5s becomes 2500); a figure that is
    // not a time takes no unit, and % fits no figure.
    const bool time = threshold.journeyMs || figures::isTime(*figure);
    if (unit == u"%"_s || (!time && !unit.isEmpty())) {
        return u"\"%1\": %2 takes no unit %3"_s.arg(text, match.captured(2), unit);
    }
    if (unit == u"s"_s) {
        threshold.value *= 1000;
    }
    return threshold;
}

ThresholdResult evaluate(const Threshold& threshold, const LoadStatistics& statistics,
                         const std::optional<StartCounts>& starts, const Journeys* journeys) {
    if (threshold.ofRuns()) {
        return evaluateRuns(threshold, journeys);
    }
    ThresholdResult result;
    result.threshold = threshold;
    const AddressStatistics* scope = &statistics.total();
    AddressStatistics joined;
    // Rows of the same journey and step are joined, so rows split by differing labels count as
    // one.
    if (threshold.step) {
        // Every row of that step (a label may differ between files).
        for (const AddressStatistics& row : statistics.rows()) {
            if (row.step == threshold.step && row.journey == threshold.journey) {
                joined.join(row);
            }
        }
        if (joined.loads == 0) {
            return result; // no line of that step: nothing shows the rule holds
        }
        scope = &joined;
    } else if (!threshold.address.isEmpty()) {
        // The address as the results file writes it, and every row that is that address (hand-
        // edited files may spell it otherwise).
        const QString wanted = addressAsWritten(threshold.address);
        std::vector<const AddressStatistics*> rows;
        for (const AddressStatistics& row : statistics.rows()) {
            if (row.address == wanted || addressAsWritten(row.address) == wanted) {
                rows.push_back(&row);
            }
        }
        if (rows.empty()) {
            return result; // no load of that address: nothing shows the rule holds
        }
        // A single match is used in place, without a join.
        if (rows.size() == 1) {
            scope = rows.front();
        } else {
            for (const AddressStatistics* row : rows) {
                joined.join(*row);
            }
            scope = &joined;
        }
    }
    // dropped_rate is measured from the starts, not from the loads: without start counts, or with
    // none asked, measured stays empty; the load counts are still kept for describe().
    if (threshold.rate == u"dropped_rate"_s) {
        result.loads = scope->loads;
        result.busyLoads = scope->busy;
        if (starts && starts->asked > 0) {
            result.starts = starts->asked;
            result.measured = static_cast<double>(starts->dropped) / starts->asked;
        }
        judge(result);
        return result;
    }
    return evaluateOn(threshold, *scope);
}

ThresholdResult evaluateOn(const Threshold& threshold, const AddressStatistics& scope) {
    ThresholdResult result;
    result.threshold = threshold;
    result.loads = scope.loads;
    result.busyLoads = scope.busy;
    // A rate divides its count by the loads in scope, and zero loads leaves measured empty; any
    // rate not named here (busy_rate) counts busy loads. 4 HTTP errors over 200 loads give 0.02.
    if (!threshold.rate.isEmpty()) {
        if (scope.loads > 0) {
            const int count = threshold.rate == u"failed_rate"_s       ? scope.failed
                              : threshold.rate == u"http_error_rate"_s ? scope.httpErrors
                              : threshold.rate == u"cut_off_rate"_s    ? scope.cutOff
                                                                       : scope.busy;
            result.measured = static_cast<double>(count) / scope.loads;
        }
    } else {
        // The statistic may be empty where loads exist but none measured this figure, which
        // describe() reports as such.
        result.measured = scope.statistic(*threshold.statistic, *threshold.figure);
    }
    judge(result);
    return result;
}

QString ThresholdResult::describe() const {
    QString text = threshold.text + u": "_s;
    if (threshold.ofRuns()) {
        // For a rule of runs, loads holds the number of runs.
        if (loads == 0) {
            return text + (threshold.journey.isEmpty() ? u"no journey runs"_s
                                                       : u"no runs of this journey"_s);
        }
        // Here runs exist but nothing was measured, which a rate of runs never leaves, so this is
        // a journey_ms statistic with no completed run.
        if (!measured) {
            return text + u"no run completed (%1 runs)"_s.arg(loads);
        }
        return text + thresholdValueText(*measured, threshold) +
               (threshold.journeyMs ? u" over %1 completed runs (of %2)"_s.arg(completed).arg(loads)
                                    : u" over %1 runs"_s.arg(loads));
    }
    if (threshold.rate == u"dropped_rate"_s) {
        return text + (measured ? thresholdValueText(*measured, threshold) +
                                      u" over %1 starts asked"_s.arg(starts)
                                : u"no starts known (a run at --rate knows its dropped starts; "
                                  u"its results files hold loads alone)"_s);
    }
    if (!measured) {
        text += loads == 0 ? u"no loads"_s : u"no load measured it"_s;
        text += u" (%1 loads)"_s.arg(loads);
        return text;
    }
    text += thresholdValueText(*measured, threshold) + u" over %1 loads"_s.arg(loads);
    // The busy count is added only for rules of loads, after the measured value.
    if (busyLoads > 0) {
        text += u" (%1 taken while the host was busy above %2 %)"_s.arg(busyLoads).arg(
            LoadStatistics::busyHost);
    }
    return text;
}
