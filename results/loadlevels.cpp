/*
 * Groups loads by the number of users active at their start and judges rules level by level. add
 * keeps the earliest start, the starts of busy loads and one AddressStatistics per level. levels
 * and verdicts walk the levels in ascending users. busySeconds turns busy starts into seconds from
 * the earliest start and merges them into spans, which spansText prints.
 */
#include "loadlevels.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void LoadLevels::add(const LoadRecord& record) {
    // Every record moves the first start, even one without activeUsers, so the seconds in
    // busySeconds are counted from the earliest load of all.
    m_firstStart = m_firstStart ? std::min(*m_firstStart, record.startMs) : record.startMs;
    if (LoadStatistics::busy(record)) {
        m_busyStarts.push_back(record.startMs);
    }
    if (record.activeUsers) {
        m_levels[*record.activeUsers].add(record);
    }
}

std::vector<LoadLevels::Level> LoadLevels::levels() const {
    std::vector<Level> levels;
    levels.reserve(m_levels.size());
    for (const auto& [users, statistics] : m_levels) {
        levels.push_back({users, statistics.loads, statistics.httpErrors + statistics.failed,
                          statistics.median(), statistics.p95()});
    }
    return levels;
}

std::vector<LoadLevels::Span> LoadLevels::busySeconds() const {
    std::vector<qint64> seconds;
    seconds.reserve(m_busyStarts.size());
    for (const qint64 start : m_busyStarts) {
        // Seconds are whole and truncated: a start 12900 ms after the first lands in second 12.
        // m_firstStart is always set here, because add sets it for every record, including each
        // busy one.
        seconds.push_back((start - *m_firstStart) / 1000);
    }
    std::sort(seconds.begin(), seconds.end());
    std::vector<Span> spans;
    for (const qint64 second : seconds) {
        // Adjacent or repeated seconds join one span: 12, 13, 15 gives 12-13 and 15, since 15 is
        // past 13 + 1.
        if (!spans.empty() && second <= spans.back().to + 1) {
            spans.back().to = std::max(spans.back().to, second);
        } else {
            spans.push_back({second, second});
        }
    }
    return spans;
}

QString LoadLevels::spansText(const std::vector<Span>& spans) {
    QStringList parts;
    for (const Span& span : spans) {
        parts.append(span.from == span.to ? u"%1 s"_s.arg(span.from)
                                          : u"%1-%2 s"_s.arg(span.from).arg(span.to));
    }
    return parts.join(u", "_s);
}

bool LoadLevels::judgedByLevel(const Threshold& threshold) {
    return threshold.address.isEmpty() && !threshold.step && !threshold.ofRuns() &&
           threshold.rate != u"dropped_rate"_s;
}

std::vector<LoadLevels::Verdict>
LoadLevels::verdicts(const std::vector<Threshold>& thresholds) const {
    std::vector<Verdict> verdicts;
    for (const Threshold& threshold : thresholds) {
        if (!judgedByLevel(threshold)) {
            continue;
        }
        // The verdict starts as held everywhere; only the first failing level, the one with the
        // fewest users, fills it in.
        Verdict verdict{threshold, std::nullopt, std::nullopt, 0};
        // A level where no load measured the figure says nothing either way.
        for (const auto& [users, statistics] : m_levels) {
            const ThresholdResult result = evaluateOn(threshold, statistics);
            if (result.measured && !result.passed) {
                verdict.firstFailingUsers = users;
                verdict.measured = result.measured;
                verdict.loads = result.loads;
                break;
            }
        }
        verdicts.push_back(verdict);
    }
    return verdicts;
}

QString LoadLevels::Verdict::describe() const {
    if (!firstFailingUsers || !measured) {
        return u"held at every level"_s;
    }
    // What failing the rule means: the value on the wrong side of it.
    QString side;
    // Each case names the values that break the rule: a rule of less than 1000 fails at 1000 or
    // above.
    switch (threshold.comparison) {
    case Threshold::Comparison::less:
        side = u"at or above"_s;
        break;
    case Threshold::Comparison::lessOrEqual:
        side = u"above"_s;
        break;
    case Threshold::Comparison::greater:
        side = u"at or below"_s;
        break;
    case Threshold::Comparison::greaterOrEqual:
        side = u"below"_s;
        break;
    }
    QString what = threshold.rate;
    // A statistic of a figure is named by the statistic, with the figure added unless it is ms;
    // otherwise the rate's name stands.
    if (threshold.statistic && threshold.figure) {
        what = statisticName(*threshold.statistic);
        if (*threshold.figure != Figure::ms) {
            what += u" of "_s + figures::name(*threshold.figure);
        }
    }
    return u"%1 %2 %3 from %4 users (%5 over %6 loads)"_s.arg(
        what, side, thresholdValueText(threshold.value, threshold),
        QString::number(*firstFailingUsers), thresholdValueText(*measured, threshold),
        QString::number(loads));
}
