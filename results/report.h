#pragma once

#include "loadrecord.h"
#include "loadstatistics.h"

#include <QString>

#include <optional>

// The summary of a run, or of the results files of many copies, users and machines: per
// address and in total, the loads and their outcomes, percentiles of `ms` over the raw loads
// (never an average of percentiles), the loads per second over the run, and the loads taken
// while the host was busy. Records are added one by one; only their figures are kept.
class Report {
public:
    void add(const LoadRecord& record);
    // The run's length when it is known (a run that just ended knows it); otherwise it is
    // taken from the loads: the time from the first start to the last, and one step more.
    void setRunSeconds(double seconds) { m_runSeconds = seconds; }
    std::optional<double> runSeconds() const;

    const LoadStatistics& statistics() const { return m_statistics; }

    // text, csv or json
    QString render(const QString& format) const;
    static bool isFormat(const QString& format);

private:
    LoadStatistics m_statistics;
    std::optional<qint64> m_firstStart;
    std::optional<qint64> m_lastStart;
    std::optional<qint64> m_lastEnd;
    std::optional<double> m_runSeconds;
};
