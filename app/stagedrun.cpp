/*
 * StageDriver owns a StagedUsers and a 250 ms precise timer that feeds it the elapsed time of the
 * run. Its hooks turn the StagedUsers callbacks into actions on each user's Session and 1 s clock.
 * A shared per-user turn counter, held by the hook lambdas and by the single shots they queue,
 * makes a queued clock start void once that user has left or joined again, or once the driver is
 * destroyed.
 */
#include "stagedrun.h"

#include "browser.h"
#include "headlessoptions.h"
#include "session.h"
#include "stagedusers.h"

#include <QTimer>

#include <memory>

using namespace std::chrono_literals;

namespace {

class StageDriver : public QObject {
public:
    StageDriver(const HeadlessOptions& options, const std::vector<StagedUser>& users,
                std::function<qint64()> elapsedMs)
        : m_elapsedMs(std::move(elapsedMs)),
          m_turns(std::make_shared<std::vector<int>>(users.size(), 0)),
          m_users(*options.stages, options.stageCopy, options.stageCopies,
                  static_cast<int>(users.size()), rampDownGraceMs, hooks(options, users, m_turns)) {
        m_clock.setInterval(250ms);
        m_clock.setTimerType(Qt::PreciseTimer);
        connect(&m_clock, &QTimer::timeout, this, [this] { m_users.advance(m_elapsedMs()); });
        // One advance at construction lets the first stage's users join now rather than a tick
        // later.
        m_users.advance(m_elapsedMs());
        m_clock.start();
    }
    ~StageDriver() override {
        for (int& turn : *m_turns) {
            // The vector outlives the driver through the shared_ptr copies held by the queued
            // single shots, which then find a changed turn and do nothing.
            ++turn; // the run has ended: no clock starts
        }
    }

private:
    using Turns = std::shared_ptr<std::vector<int>>;
    static StagedUsers::Hooks hooks(const HeadlessOptions& options,
                                    const std::vector<StagedUser>& users, const Turns& turns) {
        StagedUsers::Hooks hooks;
        const int delay = options.delay;
        // Each join and leave makes a user's new turn: a clock start planned in a turn that has
        // passed is not made.
        hooks.join = [users, delay, turns](int user, int order, int joining) {
            Session* session = users[user].session;
            QTimer* clock = users[user].clock;
            // The first tick steps; the ones after step every delay.
            session->setSeconds(QString::number(delay - 1));
            // Spreads a moment's joiners over one delay: with delay 5, order 2 of 4 joining, the
            // clock starts after 5 × 1000 × 2 / 4 = 2500 ms. The 64-bit product avoids overflow,
            // and max(1, …) avoids division by zero.
            const auto offset =
                std::chrono::milliseconds(qint64{delay} * 1000 * order / std::max(1, joining));
            const int turn = ++(*turns)[user];
            // The clock is the context object, so Qt drops the call if that timer is destroyed
            // first.
            QTimer::singleShot(offset, Qt::PreciseTimer, clock, [clock, turns, user, turn] {
                if ((*turns)[user] == turn) {
                    clock->start();
                }
            });
        };
        hooks.leave = [users, turns](int user) {
            ++(*turns)[user];
            users[user].clock->stop();
        };
        hooks.busy = [users](int user) { return users[user].session->busy(); };
        hooks.cut = [users](int user) { users[user].session->cutOff(LoadTracker::rampDown); };
        // Every user's tracker is told, those out of the run included.
        hooks.activeChanged = [users](int active) {
            for (const StagedUser& user : users) {
                user.session->browser().tracker().setActiveUsers(active);
            }
        };
        return hooks;
    }

    std::function<qint64()> m_elapsedMs;
    Turns m_turns;
    StagedUsers m_users;
    QTimer m_clock;
};

} // namespace

std::unique_ptr<QObject> startStages(const HeadlessOptions& options,
                                     const std::vector<StagedUser>& users,
                                     std::function<qint64()> elapsedMs) {
    return std::make_unique<StageDriver>(options, users, std::move(elapsedMs));
}
