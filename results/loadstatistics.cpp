#include "loadstatistics.h"

#include "percentile.h"

#include <algorithm>

const std::vector<double>& AddressStatistics::ms() const {
    if (!m_sorted) {
        std::sort(m_ms.begin(), m_ms.end());
        m_sorted = true;
    }
    return m_ms;
}

std::optional<double> AddressStatistics::percentile(double p) const {
    return nearestRankOfSorted(ms(), p);
}

void AddressStatistics::add(const LoadRecord& record) {
    ++loads;
    switch (record.outcome) {
    case LoadOutcome::ok:
        ++ok;
        break;
    case LoadOutcome::httpError:
        ++httpErrors;
        break;
    case LoadOutcome::failed:
        ++failed;
        break;
    case LoadOutcome::cutOff:
        ++cutOff;
        break;
    }
    if (LoadStatistics::busy(record)) {
        ++busy;
    }
    if (record.ended()) {
        const auto value = static_cast<double>(record.ms);
        m_sorted = m_sorted && (m_ms.empty() || m_ms.back() <= value);
        m_ms.push_back(value);
        lastMs = value;
    }
}

void LoadStatistics::add(const LoadRecord& record) {
    auto [found, added] = m_index.try_emplace(record.address, m_rows.size());
    if (added) {
        m_rows.emplace_back();
        m_rows.back().address = found->first;
    }
    m_rows[found->second].add(record);
    m_total.add(record);
    emit recorded(record);
    emit changed();
}
