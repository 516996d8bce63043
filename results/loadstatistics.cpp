/*
 * Accumulates load records into one summary per row and one for all rows. LoadStatistics::add
 * finds or creates the row for the record's row name, feeds that row and the running total through
 * AddressStatistics::add, and then emits its signals. Each row counts outcomes and keeps one
 * Samples per figure. A Samples keeps its values sorted while it is small and filled one value at
 * a time; otherwise it appends them and sorts on the first read.
 */
#include "loadstatistics.h"

#include "percentile.h"

#include <algorithm>

void Samples::add(double value) {
    // The sum is kept apart from the values, so mean() needs no pass over them.
    m_sum += value;
    // A sample that is followed live (the statistics window asks for it at every load) stays
    // sorted as it grows; a large one read from files is sorted once, when first asked for.
    constexpr std::size_t keptSortedUpTo = 1 << 16;
    if (m_sorted && m_values.size() < keptSortedUpTo) {
        // upper_bound puts a value after any equal ones, which keeps the order sorted at the cost
        // of shifting every larger value.
        m_values.insert(std::upper_bound(m_values.begin(), m_values.end(), value), value);
        return;
    }
    // Past the limit, or once unsorted, values are appended, and the flag survives only while each
    // new value is no smaller than the last. back() is read only while the flag is set, which here
    // means at least 65536 values are held.
    m_sorted = m_sorted && m_values.back() <= value;
    m_values.push_back(value);
}

// Sorts in place on demand, which is why m_values and m_sorted are mutable; a later add can clear
// the flag again until the next call.
const std::vector<double>& Samples::sorted() const {
    if (!m_sorted) {
        std::sort(m_values.begin(), m_values.end());
        m_sorted = true;
    }
    return m_values;
}

std::optional<double> Samples::statistic(Statistic which) const {
    switch (which) {
    case Statistic::p50:
        return percentile(50);
    case Statistic::p75:
        return percentile(75);
    case Statistic::p95:
        return percentile(95);
    case Statistic::p99:
        return percentile(99);
    case Statistic::max:
        return percentile(100);
    case Statistic::mean:
        return mean();
    }
    return std::nullopt;
}

std::optional<double> Samples::percentile(double p) const {
    return nearestRankOfSorted(sorted(), p);
}

std::optional<double> Samples::mean() const {
    // An empty sample has no mean instead of a division by zero.
    if (m_values.empty()) {
        return std::nullopt;
    }
    return m_sum / static_cast<double>(m_values.size());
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
    failedRequests += record.failedRequests.value_or(0);
    for (const Figure figure : figures::all) {
        if (const auto value = figures::of(record, figure)) {
            m_samples[static_cast<std::size_t>(figure)].add(*value);
        }
    }
    if (record.ended()) {
        lastMs = static_cast<double>(record.ms);
    }
}

void AddressStatistics::join(const AddressStatistics& other) {
    loads += other.loads;
    ok += other.ok;
    httpErrors += other.httpErrors;
    failed += other.failed;
    cutOff += other.cutOff;
    busy += other.busy;
    failedRequests += other.failedRequests;
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        // Each of the other row's values goes through add, so the sum and sorted state here stay
        // consistent; reading them through sorted() also sorts the other row's values as a side
        // effect.
        for (const double value : other.m_samples[i].sorted()) {
            m_samples[i].add(value);
        }
    }
    // The other row's last time wins whenever it has one, so the order in which rows are joined
    // decides lastMs.
    if (other.lastMs) {
        lastMs = other.lastMs;
    }
}

const AddressStatistics* LoadStatistics::row(const QString& address) const {
    const auto found = m_index.find(address);
    return found == m_index.end() ? nullptr : &m_rows[found->second];
}

void LoadStatistics::add(const LoadRecord& record) {
    // try_emplace stores the next free index only for a new name; for a known name, found points
    // at the index already stored.
    auto [found, added] = m_index.try_emplace(record.rowName(), m_rows.size());
    if (added) {
        m_rows.emplace_back();
        m_rows.back().address = found->first;
        if (record.isStep()) {
            m_rows.back().journey = record.journey;
            m_rows.back().step = record.step;
        }
    }
    m_rows[found->second].add(record);
    m_total.add(record);
    emit recorded(record);
    emit changed();
}
