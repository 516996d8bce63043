/*
 * Parses the first line of /proc/stat into two sums: every counter up to the eighth goes into
 * total, and all but idle and iowait go into busy. busyPercent compares two such samples.
 */
#include "cpuload.h"

#include <QByteArray>
#include <QFile>
#include <QList>

std::optional<CpuLoad::Sample> CpuLoad::parse(const QByteArray& procStat) {
    const QByteArray line = procStat.left(procStat.indexOf('\n'));
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5 || fields.at(0) != "cpu") {
        return std::nullopt;
    }
    // user nice system idle iowait irq softirq steal ...: idle and iowait are idle time.
    Sample sample;
    // Only fields 1 to 8 are summed; any further counters are left out of both sums.
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        const quint64 value = fields.at(i).toULongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        sample.total += value;
        if (i != 4 && i != 5) {
            sample.busy += value;
        }
    }
    return sample;
}

std::optional<CpuLoad::Sample> CpuLoad::sample() {
    QFile file(QStringLiteral("/proc/stat"));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parse(file.read(4096));
}

std::optional<double> CpuLoad::busyPercent(const Sample& from, const Sample& to) {
    // From busy 100, total 1000 to busy 160, total 1200 gives 100 × 60 / 200 = 30 %; an unchanged
    // total yields no value instead of dividing by zero.
    if (to.total <= from.total || to.busy < from.busy) {
        return std::nullopt;
    }
    return 100.0 * static_cast<double>(to.busy - from.busy) /
           static_cast<double>(to.total - from.total);
}
