/*
 * Reads the --stages text into stages, refusing it with one line that names the first problem
 * found, and answers the target at any moment by walking the stages in order. A duration is
 * checked against mostSeconds before it is scaled, so neither one stage nor the total overflows.
 */
#include "loadstages.h"

#include <QStringList>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A stage lasts at most this long, and the stages together too: as --duration.
constexpr qint64 mostSeconds = 1'000'000;

// "30s", "2m", "1h" in milliseconds; none where it is not such a duration.
std::optional<qint64> durationMs(const QString& text) {
    if (text.size() < 2) {
        return std::nullopt;
    }
    const QChar unit = text.back();
    const qint64 scale = unit == u's' ? 1 : unit == u'm' ? 60 : unit == u'h' ? 3600 : 0;
    const QString digits = text.chopped(1);
    if (scale == 0 || !std::all_of(digits.begin(), digits.end(),
                                   [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Checked before multiplying: with minutes, 16666m (999960 s) passes and 16667m is refused,
    // since 1000000 / 60 rounds down to 16666.
    if (!ok || value > mostSeconds / scale) {
        return std::nullopt;
    }
    return value * scale * 1000;
}

} // namespace

std::variant<LoadStages, QString> LoadStages::parse(const QString& text, int most) {
    const auto refuse = [&text](const QString& why) {
        return u"--stages takes DURATION:TARGET,... (as 30s:10,2m:10,30s:0), not %1: %2"_s.arg(text,
                                                                                               why);
    };
    LoadStages stages;
    stages.m_text = text;
    // An empty text splits into one empty stage, which is refused for its missing colon.
    for (const QString& stageText : text.split(u',')) {
        const qsizetype colon = stageText.indexOf(u':');
        if (colon < 0) {
            return refuse(u"\"%1\" has no colon"_s.arg(stageText));
        }
        const auto ms = durationMs(stageText.left(colon));
        if (!ms) {
            return refuse(u"\"%1\" is not a duration in whole s, m or h (at most %2 s)"_s.arg(
                stageText.left(colon), QString::number(mostSeconds)));
        }
        const QString targetText = stageText.mid(colon + 1);
        bool ok = false;
        const int target = targetText.toInt(&ok);
        // A target written with a plus sign is refused even where it converts.
        if (!ok || target < 0 || target > most || targetText.startsWith(u'+')) {
            return refuse(u"the target \"%1\" is not a whole number from 0 to %2"_s.arg(
                targetText, QString::number(most)));
        }
        stages.m_stages.push_back({*ms, target});
        stages.m_totalMs += *ms;
        stages.m_peak = std::max(stages.m_peak, target);
    }
    if (stages.m_totalMs == 0) {
        return refuse(u"the stages last no time"_s);
    }
    if (stages.m_totalMs > mostSeconds * 1000) {
        return refuse(u"the stages last more than %1 s"_s.arg(mostSeconds));
    }
    if (stages.m_peak == 0) {
        return refuse(u"no stage has a target above 0"_s);
    }
    return stages;
}

int LoadStages::at(qint64 ms) const {
    qint64 start = 0;
    qint64 from = 0;
    for (const Stage& stage : m_stages) {
        // A 0 ms stage never matches here, so its target becomes the next stage's starting point
        // at once. With 30s:10 at 15000 ms, this gives (0 * 15000 + 10 * 15000) / 30000 = 5.
        if (ms < start + stage.ms) {
            const qint64 into = std::max<qint64>(0, ms - start);
            // Both ends are 0 or more: the division rounds down.
            return static_cast<int>((from * (stage.ms - into) + stage.target * into) / stage.ms);
        }
        start += stage.ms;
        from = stage.target;
    }
    return static_cast<int>(from);
}

// With a total of 10 over 3 copies: 12 / 3 = 4, 11 / 3 = 3 and 10 / 3 = 3, which add up to 10.
int shareOf(int total, int index, int copies) {
    return (total + copies - 1 - index) / copies;
}
