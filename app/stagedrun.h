#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;
class Session;
struct HeadlessOptions;

// A user of a run without a window, as the stages drive it: its session and its 1 s clock.
struct StagedUser {
    Session* session = nullptr;
    QTimer* clock = nullptr;
};

// How long a user that leaves may finish the load it has under way before it is cut off
// ("ramp down").
constexpr qint64 rampDownGraceMs = 30'000;

// Starts the users of a run that follows `options.stages`: from now on they join and leave as
// the stages say, checked every quarter second against `elapsedMs` (the time since the run's
// start). A user that joins takes its first step a second after it joins (users joining at
// one moment spread over the first delay, as at a run's start), from the entry after its
// last. Every user's tracker hears the count of active users as it changes. Deleting what it
// returns stops it (the run's end).
std::unique_ptr<QObject> startStages(const HeadlessOptions& options,
                                     const std::vector<StagedUser>& users,
                                     std::function<qint64()> elapsedMs);
