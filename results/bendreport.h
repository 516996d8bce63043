#pragma once

#include "loadlevels.h"

#include <QJsonObject>
#include <QString>

#include <vector>

// Where the site bends, as each face of the report shows it: the figures of each level of
// active users, the seconds when the load generator was busy, and the first level at which each
// rule over all loads fails. Shown only where the loads came at more than one level.
QString bendText(const LoadLevels& levels, const std::vector<Threshold>& thresholds);
QJsonObject bendJson(const LoadLevels& levels, const std::vector<Threshold>& thresholds);
// A section of the HTML report: the levels' table, p50 and p95 of ms and the error rate
// charted against the active users (inline SVG) with each rule's first failing level marked.
QString bendHtml(const LoadLevels& levels, const std::vector<Threshold>& thresholds);
