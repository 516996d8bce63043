#pragma once

#include <QString>

#include <variant>
#include <vector>

// The shape of a run's load over time (`--stages`): stages one after the other, each a
// duration and the target the load reaches at its end, moving to it in a straight line from
// the target before (0 before the first stage). A stage of 0 s moves at once. The load at a
// moment is that line's value rounded down, so a ramp up reaches a figure only once it is
// whole and a ramp down leaves it at once.
class LoadStages {
public:
    struct Stage {
        qint64 ms = 0;
        int target = 0;
    };

    // Reads "DURATION:TARGET,..." (durations as 30s, 2m or 1h, whole numbers; targets from 0
    // to `most`). A problem is returned as one line naming it.
    static std::variant<LoadStages, QString> parse(const QString& text, int most);

    // The target at `ms` milliseconds from the start; the last stage's target past the end.
    int at(qint64 ms) const;
    qint64 totalMs() const { return m_totalMs; }
    int peak() const { return m_peak; }
    // The stages as read, to pass to another process.
    const QString& text() const { return m_text; }
    const std::vector<Stage>& stages() const { return m_stages; }

private:
    std::vector<Stage> m_stages;
    QString m_text;
    qint64 m_totalMs = 0;
    int m_peak = 0;
};

// The share of copy `index` (from 0) of `copies` in a load of `total`: floor((total + copies -
// 1 - index) / copies), so that the first copies take one more where it does not divide, and
// the shares add up to the total at every moment.
int shareOf(int total, int index, int copies);
