#pragma once

#include <optional>
#include <vector>

// The p-th percentile of a sample by nearest rank: the smallest value with at least p
// percent of the sample at or below it (p from 0 to 100; p = 0 gives the smallest value).
std::optional<double> nearestRank(std::vector<double> values, double p);
// The same, of values sorted from the smallest.
std::optional<double> nearestRankOfSorted(const std::vector<double>& sorted, double p);
