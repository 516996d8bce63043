/*
 * Nearest-rank percentiles, either by partially sorting a copy or by indexing an already sorted
 * sample, with one shared rank rule.
 */
#include "percentile.h"

#include <algorithm>
#include <cmath>

namespace {
std::size_t rank(std::size_t size, double p) {
    const auto n = static_cast<double>(size);
    // For n = 10, p = 95 gives ceil(9.5) = 10, the largest value; p = 0 gives 0, raised to 1, the
    // smallest.
    return std::clamp(static_cast<std::size_t>(std::ceil(p / 100.0 * n)), std::size_t(1), size);
}
} // namespace

std::optional<double> nearestRank(std::vector<double> values, double p) {
    if (values.empty() || !(p >= 0 && p <= 100)) {
        return std::nullopt;
    }
    const std::size_t r = rank(values.size(), p);
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(r - 1),
                     values.end());
    return values[r - 1];
}

std::optional<double> nearestRankOfSorted(const std::vector<double>& sorted, double p) {
    if (sorted.empty() || !(p >= 0 && p <= 100)) {
        return std::nullopt;
    }
    return sorted[rank(sorted.size(), p) - 1];
}
