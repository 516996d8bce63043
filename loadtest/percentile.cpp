/*
 * Nearest-rank percentile: the rank is ceil(p/100·n) clamped to 1..n, so p=95 of 10 values gives
 * rank 10; empty input, or p outside 0..100, gives none.
 */
#include "percentile.h"

#include <algorithm>
#include <cmath>

std::optional<double> nearestRank(std::vector<double> values, double p) {
    if (values.empty() || !(p >= 0 && p <= 100)) {
        return std::nullopt;
    }
    const auto n = static_cast<double>(values.size());
    const auto rank = std::clamp(static_cast<std::size_t>(std::ceil(p / 100.0 * n)), std::size_t(1),
                                 values.size());
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank - 1),
                     values.end());
    return values[rank - 1];
}
