#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

// Loads started at a rate (`--rate`), an open load: start k is due at the moment the one
// before it was due plus a second over the rate then, whatever the site's speed. At each
// start a free user (no load open) takes its next step, the users taken in turn; a start
// that finds none, or that comes more than a second after its moment (the program was held
// up), is dropped: never made up later. A rate of 0 starts nothing and is looked at again a
// quarter second on.
class RatePacer {
public:
    struct Hooks {
        std::function<bool(int user)> busy; // users numbered from 0
        std::function<void(int user)> step;
    };
    struct Figures {
        qint64 asked = 0;
        qint64 dropped = 0;
        qint64 worstDropped = 0; // in one second of the run
        qint64 worstSecond = -1; // that second, from 0
    };

    static constexpr qint64 lateMs = 1000;
    static constexpr qint64 idleLookMs = 250;

    // `rateAt` gives the starts per second at a moment, in ms from the start.
    RatePacer(std::function<double(qint64 ms)> rateAt, int users, Hooks hooks);

    // The run has come to `ms` from its start: the starts due by then are made or dropped.
    void advance(qint64 ms);
    const Figures& figures() const { return m_figures; }
    // The starts per second asked for at `ms`.
    double rateAt(qint64 ms) const { return m_rateAt(ms); }

private:
    void start(qint64 due, qint64 now);
    void drop(qint64 due);

    std::function<double(qint64)> m_rateAt;
    int m_users;
    Hooks m_hooks;
    double m_next = 0; // the next start's moment
    int m_last = -1;   // the user that took the last start
    std::map<qint64, qint64> m_droppedIn;
    Figures m_figures;
};
