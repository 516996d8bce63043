#pragma once

#include "figure.h"
#include "loadrecord.h"

#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

// The values one figure took, kept sorted when asked for.
class Samples {
public:
    void add(double value);
    std::size_t size() const { return m_values.size(); }
    // None where there are no values.
    std::optional<double> statistic(Statistic which) const;
    const std::vector<double>& sorted() const;

private:
    // By nearest rank: the smallest value with at least p percent of the sample at or below it.
    std::optional<double> percentile(double p) const;
    std::optional<double> mean() const;

    mutable std::vector<double> m_values;
    mutable bool m_sorted = true;
    double m_sum = 0;
};

// The loads of one address (or of all) summed up as they are recorded.
class AddressStatistics {
public:
    QString address; // or for a journey's step, its row's name (LoadRecord::rowName)
    // The journey and number of the step whose lines the row holds; none for an address.
    QString journey;
    std::optional<int> step;
    int loads = 0;
    int ok = 0;
    int httpErrors = 0;
    int failed = 0;
    int cutOff = 0;
    int busy = 0;              // taken while the host was busy
    qint64 failedRequests = 0; // of the pages' resources
    std::optional<double> lastMs;

    const Samples& samples(Figure figure) const {
        return m_samples[static_cast<std::size_t>(figure)];
    }
    std::optional<double> statistic(Statistic which, Figure figure) const {
        return samples(figure).statistic(which);
    }
    // Of `ms`, over the loads that ended (a load cut off has no load time).
    std::optional<double> median() const { return statistic(Statistic::p50, Figure::ms); }
    std::optional<double> p95() const { return statistic(Statistic::p95, Figure::ms); }
    std::optional<double> max() const { return statistic(Statistic::max, Figure::ms); }

    void add(const LoadRecord& record);
    // Takes in the loads of another row, as if they had been added here.
    void join(const AddressStatistics& other);

private:
    std::array<Samples, std::size(figures::all)> m_samples;
};

class LoadStatistics : public QObject {
    Q_OBJECT
public:
    // Loads taken while the host's CPUs were busier than this are counted apart.
    static constexpr double busyHost = 90.0;
    static bool busy(const LoadRecord& record) {
        return record.hostBusy && *record.hostBusy > busyHost;
    }

    void add(const LoadRecord& record);
    // One row per address, in the order they were first seen.
    const std::vector<AddressStatistics>& rows() const { return m_rows; }
    // The row of an address, if it has loads.
    const AddressStatistics* row(const QString& address) const;
    const AddressStatistics& total() const { return m_total; }
    int busyLoads() const { return m_total.busy; }

signals:
    void recorded(const LoadRecord& record);
    void changed();

private:
    std::vector<AddressStatistics> m_rows;
    std::map<QString, std::size_t> m_index;
    AddressStatistics m_total;
};
