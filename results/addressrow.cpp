/*
 * Builds one report row from an address's summed statistics, copying the counts and reading
 * load-time percentiles and the Web Vitals' 75th percentiles from the statistics.
 */
#include "addressrow.h"

AddressRow AddressRow::of(const AddressStatistics& statistics, const QString& address,
                          std::optional<double> runSeconds) {
    // Load-time percentiles all read the ms figure.
    const auto ms = [&statistics](Statistic statistic) {
        return statistics.statistic(statistic, Figure::ms);
    };
    // Each Web Vital is read at the 75th percentile.
    const auto p75 = [&statistics](Figure figure) {
        return statistics.statistic(Statistic::p75, figure);
    };
    AddressRow row;
    row.address = address;
    row.journey = statistics.journey;
    row.step = statistics.step;
    row.loads = statistics.loads;
    row.ok = statistics.ok;
    row.httpErrors = statistics.httpErrors;
    row.failed = statistics.failed;
    row.cutOff = statistics.cutOff;
    row.busy = statistics.busy;
    row.failedRequests = statistics.failedRequests;
    row.medianMs = ms(Statistic::p50);
    row.p75Ms = ms(Statistic::p75);
    row.p95Ms = ms(Statistic::p95);
    row.p99Ms = ms(Statistic::p99);
    row.maxMs = ms(Statistic::max);
    row.lastMs = statistics.lastMs;
    // With no run length or a zero one the rate stays absent; 120 loads over 60 seconds give 2.0.
    if (runSeconds && *runSeconds > 0) {
        row.loadsPerSecond = statistics.loads / *runSeconds;
    }
    row.ttfbP75Ms = p75(Figure::ttfbMs);
    row.fcpP75Ms = p75(Figure::fcpMs);
    row.lcpP75Ms = p75(Figure::lcpMs);
    row.clsP75 = p75(Figure::cls);
    return row;
}
