#pragma once

#include "loadrecord.h"
#include "loadstatistics.h"
#include "threshold.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

// Where the site bends: the loads grouped by the users that were active when each started
// (the records' active_users), with the load time and the error rate at each level, the seconds
// of the run when the load generator itself was busy, and for each rule over all loads the
// first level at which it fails. Records are added one by one; only their figures are kept.
class LoadLevels {
public:
    struct Level {
        int users = 0;
        int loads = 0;               // every load that started at this level, cut off ones too
        int errors = 0;              // HTTP errors and failed loads
        std::optional<double> p50Ms; // of the loads that ended
        std::optional<double> p95Ms;
        double errorRate() const { return loads > 0 ? static_cast<double>(errors) / loads : 0; }
    };
    // Whole seconds from the run's first start, both ends in.
    struct Span {
        qint64 from = 0;
        qint64 to = 0;
    };
    // A rule judged level by level, from the fewest users up.
    struct Verdict {
        Threshold threshold;
        std::optional<int> firstFailingUsers; // none: it held at every level it measured
        std::optional<double> measured;       // there
        int loads = 0;                        // there
        // "p95 at or above 1000 ms from 14 users (1180 ms over 40 loads)" or "held at every
        // level"
        QString describe() const;
    };

    void add(const LoadRecord& record);

    // Whether the loads came at more than one level: else there is nothing to show.
    bool varies() const { return m_levels.size() > 1; }
    std::vector<Level> levels() const;
    // The seconds in which a load started while the host was busy above 90 %, merged.
    std::vector<Span> busySeconds() const;
    // "12-15 s, 40 s"
    static QString spansText(const std::vector<Span>& spans);
    // The rules that are a statistic or a rate over all loads (no address or step, no
    // dropped_rate, no rule of journeys' runs).
    std::vector<Verdict> verdicts(const std::vector<Threshold>& thresholds) const;
    static bool judgedByLevel(const Threshold& threshold);

private:
    std::map<int, AddressStatistics> m_levels;
    std::optional<qint64> m_firstStart;
    std::vector<qint64> m_busyStarts;
};
