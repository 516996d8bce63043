#pragma once

#include "ratepacer.h"
#include "stagedrun.h"
#include "threshold.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A run at a rate (`--rate`): loads start at an even pace, each taken by a free user; the
// users' own clocks count their seconds but take no step. With `--rate stages` the rate at a
// moment is the stages' target (starts per second of all copies together), divided evenly
// among the copies. Checked every 10 ms against `elapsedMs`; deleting it stops it.
class Pacing : public QObject {
public:
    Pacing(const HeadlessOptions& options, const std::vector<StagedUser>& users,
           std::function<qint64()> elapsedMs);
    const RatePacer::Figures& figures() const { return m_pacer.figures(); }
    // The starts per second asked for now.
    double rateNow() const { return m_pacer.rateAt(m_elapsedMs()); }
    // The run has ended: no start is asked for after it.
    void stop() { m_clock.stop(); }

private:
    std::function<qint64()> m_elapsedMs;
    RatePacer m_pacer;
    QTimer m_clock;
};

std::unique_ptr<Pacing> startPacing(const HeadlessOptions& options,
                                    const std::vector<StagedUser>& users,
                                    std::function<qint64()> elapsedMs);

// The summary's line of the dropped starts: "dropped starts: 12 of 150 asked (worst second:
// 5, at 14 s)".
QString droppedLine(const RatePacer::Figures& figures);
// The starts asked and dropped that such a line says, after "vantrel: " (a copy's).
std::optional<StartCounts> startsIn(const QString& line);
