/*
 * Folds step lines into per-journey tallies. add files each line under its journey, indexed by
 * name in the order first seen, and under its step number. The line that carries journeyMs closes
 * a run, and that run is counted both in its journey and in m_all. Lookups by name go through the
 * index, and failuresByStep flattens the failure map into a list.
 */
#include "journeys.h"

#include <algorithm>

void Journeys::add(const LoadRecord& record) {
    if (!record.isStep()) {
        return;
    }
    // A new name gets the next index, which is the position its Journey is appended at just below.
    auto [found, added] = m_index.try_emplace(record.journey, m_journeys.size());
    if (added) {
        m_journeys.emplace_back();
        m_journeys.back().name = record.journey;
    }
    Journey& journey = m_journeys[found->second];
    const int number = *record.step;
    auto [at, first] = journey.steps.try_emplace(number);
    Step& step = at->second;
    // Type and label come from the first line seen for a step; later lines only add times and
    // counts.
    if (first) {
        step.number = number;
        step.type = record.stepType;
        step.label = record.stepLabel;
    }
    if (const auto ms = figures::of(record, Figure::ms)) {
        step.ms.add(*ms);
    }
    if (!record.journeyMs) {
        return; // a step within a run: the run goes on
    }
    // The line of the step that ended a run.
    const qint64 after = std::max<qint64>(0, record.journeySteps.value_or(number) - number);
    for (Journey* counted : {&journey, &m_all}) {
        ++counted->runs;
        switch (record.outcome) {
        case LoadOutcome::failed:
            ++counted->failed;
            counted->notReached += after;
            break;
        case LoadOutcome::cutOff:
            ++counted->cutOff;
            counted->notReached += after;
            break;
        case LoadOutcome::ok:
        case LoadOutcome::httpError:
            // A run that ended at a step short of its last, without failing, did not complete;
            // it is counted as a run alone.
            if (record.journeySteps && number == *record.journeySteps) {
                ++counted->completed;
                counted->ms.add(static_cast<double>(*record.journeyMs));
            }
            break;
        }
    }
    if (record.outcome == LoadOutcome::failed) {
        ++step.failedRuns;
        Failure& failure = journey.failures[{number, record.error}];
        if (failure.runs == 0) {
            failure = {number, record.stepType, record.stepLabel, record.error, 0};
        }
        ++failure.runs;
    } else if (record.outcome == LoadOutcome::cutOff) {
        ++step.cutOffRuns;
    }
}

const Journeys::Journey* Journeys::journey(const QString& name) const {
    const auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : &m_journeys[found->second];
}

std::vector<Journeys::Failure> Journeys::Journey::failuresByStep() const {
    // The map's keys order entries by (step, reason), so the list comes out by step, then by
    // reason.
    std::vector<Failure> list;
    list.reserve(failures.size());
    for (const auto& [key, failure] : failures) {
        list.push_back(failure);
    }
    return list;
}
