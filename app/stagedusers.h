#pragma once

#include "loadstages.h"

#include <QtGlobal>

#include <functional>
#include <vector>

// Which users of a copy are active at each moment of a run that follows stages. The copy's
// count is its share of the stages' target (see shareOf), at most its users. Users join lowest
// number first and leave highest number first. A user that leaves takes no further step; the
// load it has under way goes on to its end, unless it is still open after the grace period:
// then it is cut off. A user that joins again while its last load is still open keeps that
// load, and steps on from there.
class StagedUsers {
public:
    // What the run does to its users (numbered from 0 here).
    struct Hooks {
        // The user joins, `order` of `joining` at this moment (to spread their steps).
        std::function<void(int user, int order, int joining)> join;
        std::function<void(int user)> leave; // no further step
        std::function<bool(int user)> busy;  // a load of its is open
        std::function<void(int user)> cut;   // its open load is cut off
        // The count of active users has changed: the loads that start from now take it.
        std::function<void(int active)> activeChanged;
    };

    StagedUsers(LoadStages stages, int copy, int copies, int users, qint64 graceMs, Hooks hooks);

    // The run has come to `ms` milliseconds from its start (called often, in order).
    void advance(qint64 ms);
    int active() const;
    // Users that left with a load still open, not cut off yet.
    int leaving() const;

private:
    enum class State { out, in, leaving };

    LoadStages m_stages;
    int m_copy;
    int m_copies;
    qint64 m_graceMs;
    Hooks m_hooks;
    std::vector<State> m_state;
    std::vector<qint64> m_leftAt;
    int m_active = -1; // as last said
};
