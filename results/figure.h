#pragma once

#include "loadrecord.h"

#include <QString>

#include <optional>

// The figures of a load that percentiles and thresholds are taken of.
enum class Figure { ms, ttfbMs, loadMs, fcpMs, lcpMs, cls };

namespace figures {

// Their names, as the results file's columns and the thresholds name them.
QString name(Figure figure);
std::optional<Figure> fromName(QStringView name);
// The figure of a load, where it has one. `ms` is a load time only for a load that ended.
std::optional<double> of(const LoadRecord& record, Figure figure);
// Whether it is a time in ms (cls is a score without a unit).
bool isTime(Figure figure);
constexpr Figure all[] = {Figure::ms,    Figure::ttfbMs, Figure::loadMs,
                          Figure::fcpMs, Figure::lcpMs,  Figure::cls};

} // namespace figures

// What is taken of the values of a figure: a percentile by nearest rank over the raw values
// (p50 is the median, max the 100th), or their mean.
enum class Statistic { p50, p75, p95, p99, max, mean };

// Their names, as thresholds give them.
QString statisticName(Statistic statistic);
std::optional<Statistic> statisticFromName(QStringView name);
