#pragma once

#include "loadrecord.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// The loads of one address (or of all) summed up as they are recorded.
class AddressStatistics {
public:
    QString address;
    int loads = 0;
    int ok = 0;
    int httpErrors = 0;
    int failed = 0;
    int cutOff = 0;
    int busy = 0; // taken while the host was busy
    std::optional<double> lastMs;

    // Percentiles by nearest rank of `ms`, over the loads that ended (a load cut off has no
    // load time).
    std::optional<double> percentile(double p) const;
    std::optional<double> median() const { return percentile(50); }
    std::optional<double> p75() const { return percentile(75); }
    std::optional<double> p95() const { return percentile(95); }
    std::optional<double> p99() const { return percentile(99); }
    std::optional<double> max() const { return percentile(100); }
    const std::vector<double>& ms() const;

    void add(const LoadRecord& record);

private:
    mutable std::vector<double> m_ms; // kept sorted on demand
    mutable bool m_sorted = true;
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
