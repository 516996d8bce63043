#include "stagedusers.h"

#include <algorithm>

StagedUsers::StagedUsers(LoadStages stages, int copy, int copies, int users, qint64 graceMs,
                         Hooks hooks)
    : m_stages(std::move(stages)), m_copy(copy), m_copies(copies), m_graceMs(graceMs),
      m_hooks(std::move(hooks)), m_state(static_cast<std::size_t>(users), State::out),
      m_leftAt(static_cast<std::size_t>(users), 0) {}

int StagedUsers::active() const {
    return static_cast<int>(std::count(m_state.begin(), m_state.end(), State::in));
}

int StagedUsers::leaving() const {
    return static_cast<int>(std::count(m_state.begin(), m_state.end(), State::leaving));
}

void StagedUsers::advance(qint64 ms) {
    const int users = static_cast<int>(m_state.size());
    const int target = std::min(users, shareOf(m_stages.at(ms), m_copy, m_copies));
    int active = this->active();
    // The highest numbered leave first.
    for (int user = users - 1; user >= 0 && active > target; --user) {
        if (m_state[user] == State::in) {
            m_state[user] = State::leaving;
            m_leftAt[user] = ms;
            m_hooks.leave(user);
            --active;
        }
    }
    // Who left and has no load open is out; who is still loading past the grace is cut off.
    for (int user = 0; user < users; ++user) {
        if (m_state[user] != State::leaving) {
            continue;
        }
        if (!m_hooks.busy(user)) {
            m_state[user] = State::out;
        } else if (ms - m_leftAt[user] >= m_graceMs) {
            m_hooks.cut(user);
            m_state[user] = State::out;
        }
    }
    // The count changes before any who joins steps.
    if (target != m_active) {
        m_active = target;
        m_hooks.activeChanged(target);
    }
    // The lowest numbered join first.
    const int joining = target - active;
    for (int user = 0, order = 0; user < users && order < joining; ++user) {
        if (m_state[user] != State::in) {
            m_state[user] = State::in;
            m_hooks.join(user, order++, joining);
        }
    }
}
