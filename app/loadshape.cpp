/*
 * Builds a LoadShape only where the options ask for stages or a rate. start then hands the users
 * and the run's clock to pacing when a rate or a staged rate is set, and to stages otherwise. The
 * summary line, the rate now and the start counts all come from pacing, and are empty without it.
 */
#include "loadshape.h"

#include "headlessoptions.h"
#include "pacedrun.h"

std::unique_ptr<LoadShape> LoadShape::of(const HeadlessOptions& options) {
    if (!options.stages && !options.rate) {
        return nullptr;
    }
    return std::unique_ptr<LoadShape>(new LoadShape(options));
}

LoadShape::LoadShape(const HeadlessOptions& options) : m_options(options) {}

LoadShape::~LoadShape() = default;

void LoadShape::start(const std::vector<StagedUser>& users, std::function<qint64()> elapsedMs) {
    if (m_options.rate || m_options.rateStaged) {
        m_pacing = startPacing(m_options, users, std::move(elapsedMs));
    } else {
        m_stages = startStages(m_options, users, std::move(elapsedMs));
    }
}

void LoadShape::stop() {
    m_stages.reset();
    if (m_pacing) {
        m_pacing->stop();
    }
}

QString LoadShape::summaryLine() const {
    return m_pacing ? droppedLine(m_pacing->figures()) + u'\n' : QString();
}

std::optional<double> LoadShape::rateNow() const {
    return m_pacing ? std::optional<double>(m_pacing->rateNow()) : std::nullopt;
}

std::optional<StartCounts> LoadShape::starts() const {
    if (!m_pacing) {
        return std::nullopt;
    }
    return StartCounts{m_pacing->figures().asked, m_pacing->figures().dropped};
}
