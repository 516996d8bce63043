#pragma once

#include <QtGlobal>

#include <optional>

// How busy the host's CPUs are, from /proc/stat: take a sample at the start of a span and
// one at its end; the share of time all cores were not idle in between, in percent.
class CpuLoad {
public:
    struct Sample {
        quint64 busy = 0;
        quint64 total = 0;
    };
    static std::optional<Sample> sample();
    static std::optional<double> busyPercent(const Sample& from, const Sample& to);
    // Reads the "cpu" line of a /proc/stat text.
    static std::optional<Sample> parse(const QByteArray& procStat);
};
