#pragma once

#include "loadrecord.h"

#include <QString>

#include <vector>

// The summary of one or many results files: per address and in total, the loads and their
// outcomes, the median, p95, p99 and max of `ms`, the loads per second over the run (from
// the first load's end to the last's), and the loads taken while the host was busy.
QString report(const std::vector<LoadRecord>& records, const QString& format);
bool isReportFormat(const QString& format); // text, csv or json
