#pragma once

#include "loadrecord.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The loads of the run summed up per address, as they are recorded.
struct AddressStatistics {
    QString address;
    int loads = 0;
    int ok = 0;
    int httpErrors = 0;
    int failed = 0;
    int cutOff = 0;
    std::vector<double> ms; // of the loads that ended; a cut-off load has no load time
    std::optional<double> lastMs;

    std::optional<double> median() const;
    std::optional<double> p95() const;
    std::optional<double> p99() const;
    std::optional<double> max() const;
    void add(const LoadRecord& record);
};

class LoadStatistics : public QObject {
    Q_OBJECT
public:
    // Loads taken while the host's CPUs were busier than this are counted apart.
    static constexpr double busyHost = 90.0;

    void add(const LoadRecord& record);
    // One row per address, in the order they were first seen.
    const std::vector<AddressStatistics>& rows() const { return m_rows; }
    const AddressStatistics& total() const { return m_total; }
    int busyLoads() const { return m_busyLoads; }

signals:
    void recorded(const LoadRecord& record);
    void changed();

private:
    std::vector<AddressStatistics> m_rows;
    AddressStatistics m_total;
    int m_busyLoads = 0;
};
