#pragma once

#include "loadstatistics.h"

#include <QString>

#include <optional>

// The figures of one address, or of all of them, as every face of the run shows them: the text,
// CSV, JSON and HTML reports and the statistics window. Load times are of the loads that ended,
// percentiles by nearest rank over the raw loads; a figure no load has is absent.
struct AddressRow {
    QString address;
    // For the row of a journey's step: the journey and the step's number.
    QString journey;
    std::optional<int> step;
    int loads = 0;
    int ok = 0;
    int httpErrors = 0;
    int failed = 0;
    int cutOff = 0;
    int busy = 0;              // loads taken while the host was busy
    qint64 failedRequests = 0; // of the pages' resources
    std::optional<double> medianMs;
    std::optional<double> p75Ms;
    std::optional<double> p95Ms;
    std::optional<double> p99Ms;
    std::optional<double> maxMs;
    std::optional<double> lastMs;         // of the last load that ended
    std::optional<double> loadsPerSecond; // over the run, where it has a length
    // What visitors see, at the 75th percentile, as the Web Vitals are judged.
    std::optional<double> ttfbP75Ms;
    std::optional<double> fcpP75Ms;
    std::optional<double> lcpP75Ms;
    std::optional<double> clsP75;

    // The row of the loads summed up in `statistics`, named `address`, in a run of
    // `runSeconds`.
    static AddressRow of(const AddressStatistics& statistics, const QString& address,
                         std::optional<double> runSeconds);
};
