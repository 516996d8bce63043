#pragma once

#include "loadrecord.h"
#include "loadstatistics.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// The runs of each journey, from the lines of its steps: a run is told by the line of the step
// that ended it (the one with journey_ms): the last step, or the one that failed or was cut
// off. Records are added one by one, as the report takes them; only their figures are kept.
class Journeys {
public:
    // The runs that failed at one step, for one reason.
    struct Failure {
        int step = 0;
        QString type;
        QString label;
        QString reason;
        int runs = 0;
    };
    // One step as its lines have it: its type and label (the first seen), the times of the
    // lines that ended (as a row of the table takes them) and the runs that failed there.
    struct Step {
        int number = 0;
        QString type;
        QString label;
        Samples ms;
        int failedRuns = 0;
        int cutOffRuns = 0;
        std::optional<double> medianMs() const { return ms.statistic(Statistic::p50); }
    };
    struct Journey {
        QString name;
        int runs = 0;
        int completed = 0; // ended by the last step, ok or with an error status
        int failed = 0;
        int cutOff = 0;
        qint64 notReached = 0; // the steps after the one that ended a run that failed or was cut
        Samples ms;            // journey_ms of the runs that completed
        std::map<int, Step> steps;
        std::map<std::pair<int, QString>, Failure> failures; // by step and reason

        std::optional<double> statistic(Statistic which) const { return ms.statistic(which); }
        // By step, and then by reason.
        std::vector<Failure> failuresByStep() const;
    };

    void add(const LoadRecord& record);
    bool empty() const { return m_journeys.empty(); }
    // In the order they were first seen.
    const std::vector<Journey>& journeys() const { return m_journeys; }
    const Journey* journey(const QString& name) const;
    // The runs of every journey together (its name empty; no steps).
    const Journey& all() const { return m_all; }

private:
    std::vector<Journey> m_journeys;
    std::map<QString, std::size_t> m_index;
    Journey m_all;
};
