#pragma once

#include <limits>

// The most addresses the site list holds: the address box's count is a signed 16-bit number.
constexpr int maxSiteListEntries = 32767;

// No limit: the list of a run without a window holds every entry of its file.
constexpr int noSiteListLimit = std::numeric_limits<int>::max();
