/*
 * Each advance walks m_next, the moment of the next start, up to the given time. Each start hands
 * the step to the next free user in turn, or records a drop. Drops are also counted per whole
 * second, so that the worst second can be reported.
 */
#include "ratepacer.h"

#include <cmath>

RatePacer::RatePacer(std::function<double(qint64 ms)> rateAt, int users, Hooks hooks)
    : m_rateAt(std::move(rateAt)), m_users(users), m_hooks(std::move(hooks)) {}

void RatePacer::advance(qint64 ms) {
    while (m_next <= static_cast<double>(ms)) {
        const auto due = static_cast<qint64>(std::ceil(m_next));
        const double rate = m_rateAt(due);
        // Written as !(rate > 0) so that a NaN rate, like zero or a negative one, starts nothing.
        if (!(rate > 0)) {
            m_next += idleLookMs;
            continue;
        }
        start(due, ms);
        m_next += 1000.0 / rate;
    }
}

void RatePacer::start(qint64 due, qint64 now) {
    ++m_figures.asked;
    if (now - due > lateMs) {
        drop(due);
        return;
    }
    for (int i = 1; i <= m_users; ++i) {
        // Round robin from the last taker: with 3 users and m_last 1, users 2, 0 and 1 are tried
        // in that order.
        const int user = (m_last + i) % m_users;
        if (!m_hooks.busy(user)) {
            m_last = user;
            m_hooks.step(user);
            return;
        }
    }
    drop(due);
}

void RatePacer::drop(qint64 due) {
    ++m_figures.dropped;
    const qint64 second = due / 1000;
    const qint64 count = ++m_droppedIn[second];
    if (count > m_figures.worstDropped) {
        m_figures.worstDropped = count;
        m_figures.worstSecond = second;
    }
}
