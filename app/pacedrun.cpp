/*
 * Sets the pace of load starts for a rated run. Pacing drives a RatePacer from a precise 10 ms
 * timer, giving it a rate function of elapsed ms and hooks that test whether a user is busy and
 * step that user's session. The sessions' own delays are pushed out of reach so that only the
 * pacer starts loads. The file also writes the summary's dropped-starts line and reads the counts
 * back from a copy's output.
 */
#include "pacedrun.h"

#include "browser.h"
#include "headlessoptions.h"
#include "session.h"

#include <QRegularExpression>

#include <limits>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

std::function<double(qint64)> rateOf(const HeadlessOptions& options) {
    if (options.rateStaged && options.stages) {
        // A staged target is split among copies. For example, a target of 30 per second over 3
        // copies gives each copy 10 per second.
        const double copies = std::max(options.copies, options.stageCopies);
        return [stages = *options.stages, copies](qint64 ms) { return stages.at(ms) / copies; };
    }
    // With no rate given, the asked rate is 0.
    const double rate = options.rate.value_or(0);
    return [rate](qint64) { return rate; };
}

RatePacer::Hooks hooks(const std::vector<StagedUser>& users) {
    return {[users](int user) { return users[user].session->busy(); },
            [users](int user) { users[user].session->NextAddress(); }};
}

} // namespace

Pacing::Pacing(const HeadlessOptions& options, const std::vector<StagedUser>& users,
               std::function<qint64()> elapsedMs)
    : m_elapsedMs(std::move(elapsedMs)),
      m_pacer(rateOf(options), static_cast<int>(users.size()), hooks(users)) {
    for (const StagedUser& user : users) {
        // The counter counts on; the pacer takes the steps.
        user.session->setDelay(QString::number(std::numeric_limits<qint64>::max()));
        user.clock->start();
    }
    m_clock.setInterval(10ms);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_pacer.advance(m_elapsedMs()); });
    // The pacer advances once at once, so the first starts do not wait for the first tick.
    m_pacer.advance(m_elapsedMs());
    m_clock.start();
}

std::unique_ptr<Pacing> startPacing(const HeadlessOptions& options,
                                    const std::vector<StagedUser>& users,
                                    std::function<qint64()> elapsedMs) {
    return std::make_unique<Pacing>(options, users, std::move(elapsedMs));
}

QString droppedLine(const RatePacer::Figures& figures) {
    QString line = u"dropped starts: %1 of %2 asked"_s.arg(figures.dropped).arg(figures.asked);
    // A negative worstSecond leaves the parenthesis out.
    if (figures.worstSecond >= 0) {
        line +=
            u" (worst second: %1, at %2 s)"_s.arg(figures.worstDropped).arg(figures.worstSecond);
    }
    return line;
}

std::optional<StartCounts> startsIn(const QString& line) {
    static const QRegularExpression pattern(
        u"^vantrel: dropped starts: ([0-9]+) of ([0-9]+) asked"_s);
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // Group 2 is the asked count and group 1 the dropped count. "vantrel: dropped starts: 12 of
    // 150 asked" gives 150 and 12.
    return StartCounts{match.captured(2).toLongLong(), match.captured(1).toLongLong()};
}
