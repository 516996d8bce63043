#pragma once

#include "figure.h"

#include <QString>

#include <optional>
#include <variant>

class AddressStatistics;
class Journeys;
class LoadStatistics;

// A pass/fail rule a pipeline gates on, as `--fail-if` gives it:
//   STATISTIC:FIGURE OP VALUE[UNIT][@SCOPE]    p95:lcp_ms<2500, p75:ms<=1.2s, max:cls<0.25
//   RATE OP VALUE[%][@SCOPE]                   failed_rate<1%, cut_off_rate<=0.05
//   STATISTIC:journey_ms OP VALUE[UNIT][@JOURNEY]      p95:journey_ms<8s@checkout.json
//   JOURNEY_RATE OP VALUE[%][@JOURNEY]          journey_failed_rate<5%
// Statistics: p50, p75, p95, p99 (by nearest rank over the raw loads), max, mean. Figures: ms,
// ttfb_ms, load_ms, fcp_ms, lcp_ms (in ms; a value may be given in s), cls. Rates, of all the
// loads in scope: failed_rate, http_error_rate, cut_off_rate, busy_rate (a fraction up to 1, or
// a percentage with %); and dropped_rate, of the starts a run at a rate asked for, those it
// dropped (no scope; known to the run alone: its results files hold loads, not starts). Names
// are read without regard to case. Operators: < <= > >=. The scope is an address (the rule
// holds for that address's loads alone, the address compared as the results file writes it)
// or a journey's step, NAME#N or NAME #N (the lines of step N of journey NAME alone; an address
// with a scheme keeps a #fragment as its own). Rules of journeys' runs (journey_ms over the
// runs that completed, journey_failed_rate and journey_cut_off_rate over all runs) take a
// journey's name as their scope, or hold for the runs of every journey together.
struct Threshold {
    enum class Comparison { less, lessOrEqual, greater, greaterOrEqual };

    QString text;                       // as given
    std::optional<Statistic> statistic; // of a figure
    std::optional<Figure> figure;
    QString rate; // or a rate
    Comparison comparison = Comparison::less;
    double value = 0;       // in ms, as a score, or as a fraction
    bool journeyMs = false; // the statistic is of the journey_ms of runs that completed
    QString address;        // empty: every load
    // The step `step` of the journey, or for a rule of journeys' runs the journey; empty:
    // every one.
    QString journey;
    std::optional<int> step;

    // Whether the rule is judged on journeys' runs rather than on loads.
    bool ofRuns() const;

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
    int loads = 0;     // in scope; for a rule of journeys' runs, the runs
    int completed = 0; // for journey_ms, the runs that completed
    int busyLoads = 0; // of them, taken while the host was busy
    qint64 starts = 0; // for dropped_rate, the starts asked for

    // "p95:lcp_ms<2500: 3120 ms over 180 loads (12 taken while the host was busy above 90 %)"
    QString describe() const;
};

// `starts` where the run knows them (dropped_rate has no measure without), `journeys` where
// the loads were read with them (a rule of journeys' runs has none without).
ThresholdResult evaluate(const Threshold& threshold, const LoadStatistics& statistics,
                         const std::optional<StartCounts>& starts = std::nullopt,
                         const Journeys* journeys = nullptr);

// The same rule judged on the loads of one scope, whatever address or step it names
// (dropped_rate and the rules of journeys' runs have no measure here).
ThresholdResult evaluateOn(const Threshold& threshold, const AddressStatistics& scope);

// A value of the rule's figure or rate as reports write it: "1180 ms", "3.2 %", "0.125".
QString thresholdValueText(double value, const Threshold& threshold);
