/*
 * Sums up loads per address and in total as they arrive; each record updates its address row, the
 * total row and the busy-host count, then both signals fire.
 */
#include "loadstatistics.h"

#include "percentile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Each call computes the nearest rank over a copy of ms; max is the 100th percentile.
std::optional<double> AddressStatistics::median() const {
    return nearestRank(ms, 50);
}
std::optional<double> AddressStatistics::p95() const {
    return nearestRank(ms, 95);
}
std::optional<double> AddressStatistics::p99() const {
    return nearestRank(ms, 99);
}
std::optional<double> AddressStatistics::max() const {
    return nearestRank(ms, 100);
}

void AddressStatistics::add(const LoadRecord& record) {
    ++loads;
    const QString& outcome = record.report.outcome;
    if (outcome == u"ok"_s) {
        ++ok;
    } else if (outcome == u"http-error"_s) {
        ++httpErrors;
    } else if (outcome == u"cut-off"_s) {
        ++cutOff;
    } else {
        ++failed;
    }
    // Cut-off loads and negative ms stay out of the samples, so the percentiles cover only loads
    // that ended with a time.
    if (outcome != u"cut-off"_s && record.report.ms >= 0) {
        ms.push_back(static_cast<double>(record.report.ms));
        lastMs = static_cast<double>(record.report.ms);
    }
}

void LoadStatistics::add(const LoadRecord& record) {
    // A linear search by address keeps the rows in the order the addresses were first seen.
    auto row = std::find_if(m_rows.begin(), m_rows.end(), [&record](const auto& existing) {
        return existing.address == record.report.address;
    });
    if (row == m_rows.end()) {
        m_rows.push_back({});
        row = m_rows.end() - 1;
        row->address = record.report.address;
    }
    row->add(record);
    m_total.add(record);
    if (record.report.hostBusy && *record.report.hostBusy > busyHost) {
        ++m_busyLoads;
    }
    emit recorded(record);
    emit changed();
}
