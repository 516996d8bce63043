#pragma once

#include "loadlevels.h"

#include <QJsonObject>
#include <QString>

#include <vector>

class Report;

// Where the site bends, as each face of the report shows it: the figures of each level of
// active users, the seconds when the load generator was busy, and the first level at which each
// rule over all loads fails. Shown only where the loads came at more than one level.
QString bendText(const LoadLevels& levels, const std::vector<Threshold>& thresholds);
QJsonObject bendJson(const LoadLevels& levels, const std::vector<Threshold>& thresholds);
