#pragma once

#include "addressrow.h"
#include "journeys.h"
#include "loadlevels.h"
#include "loadrecord.h"
#include "loadstatistics.h"
#include "threshold.h"

#include <QString>

#include <optional>
#include <vector>

// The summary of a run, or of the results files of many copies, users and machines: per
// address (and per journey's step) and in total, the loads and their outcomes, percentiles
// over the raw loads (never an average of percentiles), the loads per second over the run, the
// loads taken while the host was busy, the run as a time series, the runs of each journey, and
// the thresholds it was given. Records are added one by one; only their figures are kept.
class Report {
public:
    // One load as the charts draw it.
    struct Point {
        qint64 startMs = 0;
        qint64 ms = 0;
        int address = 0; // its row in statistics().rows()
        LoadOutcome outcome = LoadOutcome::ok;
        bool busy = false;
    };
    // The loads that started in one slice of the run.
    struct Slice {
        qint64 startMs = 0;
        int loads = 0;
        int ok = 0;
        int httpErrors = 0;
        int failed = 0;
        int cutOff = 0;
        int busy = 0;
        std::optional<double> p50;
        std::optional<double> p95;
    };
    static constexpr qint64 sliceMs = 10'000;

    void add(const LoadRecord& record);
    LoadStatistics& statistics() { return m_statistics; }
    const LoadStatistics& statistics() const { return m_statistics; }
    const std::vector<Point>& points() const { return m_points; }
    // The loads by the users active when each started.
    const LoadLevels& levels() const { return m_levels; }
    // The runs of each journey, told by the lines of its steps.
    const Journeys& journeys() const { return m_journeys; }
    std::optional<qint64> firstStart() const { return m_firstStart; }
    std::optional<qint64> lastEnd() const { return m_lastEnd; }
    // The run's length, taken from the loads: from the first start to the last, and one step
    // more (each load stands for one step).
    std::optional<double> runSeconds() const;
    std::vector<Slice> timeSeries() const;
    // The figures of each address, in the order the addresses were first seen, and of all of
    // them (its address "total"): the rows every face of the run shows.
    std::vector<AddressRow> addressRows() const;
    AddressRow totalRow() const;

    void setThresholds(std::vector<Threshold> thresholds) { m_thresholds = std::move(thresholds); }
    const std::vector<Threshold>& thresholds() const { return m_thresholds; }
    std::vector<ThresholdResult> thresholdResults() const;
    // The starts of a run at a rate, which its results lines do not hold (dropped_rate).
    void setStarts(std::optional<StartCounts> starts) { m_starts = starts; }

    // text, csv, json, junit or html
    QString render(const QString& format) const;
    static bool isFormat(const QString& format);

private:
    LoadStatistics m_statistics;
    std::vector<Point> m_points;
    LoadLevels m_levels;
    Journeys m_journeys;
    std::optional<qint64> m_firstStart;
    std::optional<qint64> m_lastStart;
    std::optional<qint64> m_lastEnd;
    std::vector<Threshold> m_thresholds;
    std::optional<StartCounts> m_starts;
};

// The report as one HTML file that needs nothing else: its charts are inline SVG.
QString htmlReport(const Report& report);
