#pragma once

#include "stagedrun.h"
#include "threshold.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Pacing;

// What shapes a run's load over time in place of its users' own even steps: the stages of
// users (`--stages`), or loads started at a rate (`--rate`, its rate maybe staged).
class LoadShape {
public:
    // None where the options ask for neither.
    static std::unique_ptr<LoadShape> of(const HeadlessOptions& options);
    ~LoadShape();

    // The run has started: `elapsedMs` gives the time since.
    void start(const std::vector<StagedUser>& users, std::function<qint64()> elapsedMs);
    // The run has ended: no user joins and no load starts after it.
    void stop();
    // The summary's own line, "\n" at its end; empty where there is none.
    QString summaryLine() const;
    // The starts asked for and dropped, with a rate.
    std::optional<StartCounts> starts() const;
    // The starts per second asked for now, with a rate.
    std::optional<double> rateNow() const;

private:
    explicit LoadShape(const HeadlessOptions& options);

    const HeadlessOptions& m_options;
    std::unique_ptr<QObject> m_stages;
    std::unique_ptr<Pacing> m_pacing;
};
