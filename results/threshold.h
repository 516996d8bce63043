#pragma once

#include "figure.h"

#include <QString>

#include <optional>
#include <variant>

class AddressStatistics;
class LoadStatistics;

// A pass/fail rule a pipeline gates on, as `--fail-if` gives it:
//   STATISTIC:FIGURE OP VALUE[UNIT][@ADDRESS]   p95:lcp_ms<2500, p75:ms<=1.2s, max:cls<0.25
//   RATE OP VALUE[%][@ADDRESS]                  failed_rate<1%, cut_off_rate<=0.05
// Statistics: p50, p75, p95, p99 (by nearest rank over the raw loads), max, mean. Figures: ms,
// ttfb_ms, load_ms, fcp_ms, lcp_ms (in ms; a value may be given in s), cls. Rates, of all the
// loads in scope: failed_rate, http_error_rate, cut_off_rate, busy_rate (a fraction up to 1, or
// a percentage with %); and dropped_rate, of the starts a run at a rate asked for, those it
// dropped (no address; known to the run alone: its results files hold loads, not starts). Names are
// read without regard to case. Operators: < <= > >=. With
// @ADDRESS the rule holds for that address's loads alone, the address compared as the results
// file writes it.
struct Threshold {
    enum class Comparison { less, lessOrEqual, greater, greaterOrEqual };

    QString text;                       // as given
    std::optional<Statistic> statistic; // of a figure
    std::optional<Figure> figure;
    QString rate; // or a rate
    Comparison comparison = Comparison::less;
    double value = 0; // in ms, as a score, or as a fraction
    QString address;  // empty: every load

    // The rule, or what is wrong with it.
    static std::variant<Threshold, QString> parse(const QString& text);
};

// The starts a run at a rate asked for, and of them those dropped.
struct StartCounts {
    qint64 asked = 0;
    qint64 dropped = 0;
};

// A threshold measured against the loads.
struct ThresholdResult {
    Threshold threshold;
    std::optional<double> measured; // none where no load in scope has the figure
    bool passed = false;
    int loads = 0;     // in scope
    int busyLoads = 0; // of them, taken while the host was busy
    qint64 starts = 0; // for dropped_rate, the starts asked for

    // "p95:lcp_ms<2500: 3120 ms over 180 loads (12 taken while the host was busy above 90 %)"
    QString describe() const;
};

// `starts` where the run knows them (dropped_rate has no measure without).
ThresholdResult evaluate(const Threshold& threshold, const LoadStatistics& statistics,
                         const std::optional<StartCounts>& starts = std::nullopt);

// The same rule judged on the loads of one scope, whatever address it names (dropped_rate has
// no measure here).
ThresholdResult evaluateOn(const Threshold& threshold, const AddressStatistics& scope);

// A value of the rule's figure or rate as reports write it: "1180 ms", "3.2 %", "0.125".
QString thresholdValueText(double value, const Threshold& threshold);
