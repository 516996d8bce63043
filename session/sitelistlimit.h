#pragma once

// The most addresses the site list holds: the address box's count is a signed 16-bit number.
constexpr int maxSiteListEntries = 32767;
