#include "loadtracker.h"

#include "httpreason.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The same document's address, whatever the engine made of a trailing slash or a fragment.
QString comparable(const QUrl& url) {
    return url
        .adjusted(QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
        .toString(QUrl::FullyEncoded);
}

// A document whose navigation began this long before the load did is an older one.
constexpr double originSlackMs = 100;

} // namespace

LoadTracker::Clock LoadTracker::Clock::system() {
    auto monotonic = std::make_shared<QElapsedTimer>();
    monotonic->start();
    return {[monotonic] { return monotonic->elapsed(); },
            [] { return QDateTime::currentMSecsSinceEpoch(); }, [] { return CpuLoad::sample(); }};
}

LoadTracker::LoadTracker(QObject* parent) : QObject(parent), m_clock(Clock::system()) {}

LoadTracker::Phase LoadTracker::phase() const {
    return m_load ? m_load->phase : Phase::none;
}

quint64 LoadTracker::load() const {
    return m_load ? m_load->id : 0;
}

QUrl LoadTracker::address() const {
    return m_load ? m_load->address : QUrl();
}

bool LoadTracker::committedYet() const {
    return m_load && m_load->committed;
}

bool LoadTracker::awaitingStart() const {
    return m_load && m_load->phase == Phase::asked && !m_load->requestSeen && !m_load->started &&
           !m_load->committed;
}

bool LoadTracker::knows(const QUrl& url) const {
    const QString wanted = comparable(url);
    for (const QUrl& known : m_load->known) {
        if (comparable(known) == wanted) {
            return true;
        }
    }
    return false;
}

void LoadTracker::open(Request origin, const QUrl& url, Phase phase) {
    if (m_over) {
        return; // the run ended as the load before this one closed: this one is not made
    }
    leave(); // a new load leaves the page shown
    Load load;
    load.id = ++m_next;
    load.origin = origin;
    load.address = url;
    load.known = {url};
    load.startMonotonic = m_clock.monotonicMs();
    load.startWall = m_clock.wallMs();
    load.cpuAtStart = m_clock.cpu();
    load.activeUsers = m_activeUsers;
    load.phase = phase;
    load.requestSeen = origin != Request::program;
    load.started = phase == Phase::underWay;
    if (m_step) {
        load.step = m_step->id;
        ++m_step->loads;
    }
    m_load = std::move(load);
}

void LoadTracker::asked(const QUrl& url) {
    closeOpen(nextStep);
    open(Request::program, url, Phase::asked);
}

void LoadTracker::requested(const QUrl& url, Request who) {
    if (m_load && !m_load->committed && m_load->phase != Phase::ended) {
        if (who == Request::program || who == Request::redirect) {
            // The program's own navigation, or the server sending it elsewhere.
            m_load->requestSeen = true;
            m_load->known.append(url);
            return;
        }
    } else if (who == Request::program) {
        return; // nothing of the program's is waiting: not a navigation of this page's loads
    }
    // The page navigates by itself (a link, a form, a script, a refresh).
    closeOpen(replacedByPage);
    open(Request::page, url, Phase::asked);
}

void LoadTracker::started(const QUrl& url) {
    if (m_load && m_load->phase == Phase::asked) {
        m_load->started = true;
        m_load->phase = Phase::underWay;
        m_load->known.append(url);
        return;
    }
    if (m_load && m_load->phase == Phase::underWay && !m_load->committed && knows(url)) {
        return;
    }
    if (m_load && m_load->phase == Phase::underWay && !m_load->started && knows(url)) {
        // The load's own start, come after its commit (the engine reports the two on different
        // ways, and a busy machine may swap them): not a load of the page's own.
        m_load->started = true;
        return;
    }
    // A load nobody announced: the page's own.
    closeOpen(replacedByPage);
    open(Request::page, url, Phase::underWay);
}

void LoadTracker::commit() {
    if (!m_load->committed) {
        m_load->committed = true;
        emit navigationCommitted();
    }
}

void LoadTracker::committed(const QUrl& url) {
    if (!m_load) {
        return; // the page moved within itself between loads: no load of its own
    }
    if (awaitingStart()) {
        // A navigation the engine made within the page shown (a fragment): it ends here.
        m_load->sameDocument = true;
        m_load->known.append(url);
        m_load->committed = true;
        emit navigationCommitted();
        endNow(LoadOutcome::ok);
        return;
    }
    m_load->known.append(url);
    if (m_load->phase == Phase::asked) {
        m_load->phase = Phase::underWay;
    }
    if (!m_load->committed) {
        commit();
    } else {
        emit navigationCommitted(); // a move within the page while it loads
    }
}

void LoadTracker::endNow(LoadOutcome outcome) {
    m_load->outcome = outcome;
    m_load->phase = Phase::ended;
    m_load->endMonotonic = m_clock.monotonicMs();
    emit loadEnded(m_load->id, m_load->serversDocument);
}

void LoadTracker::ended(const End& end) {
    if (!m_load || m_load->phase == Phase::ended || !knows(end.url)) {
        return; // not the open load's end: one replaced or closed before
    }
    if (awaitingStart()) {
        return; // the end of whatever the engine did before this load began
    }
    if (end.noDocument && m_load->committed) {
        return; // a document that stopped loading is no load without one
    }
    if (end.succeeded) {
        m_load->outcome = LoadOutcome::ok;
        m_load->status = end.status;
    } else if (end.status && *end.status >= 400) {
        m_load->outcome = LoadOutcome::httpError;
        m_load->status = end.status;
        m_load->error = httpReason(*end.status);
    } else if (end.status) {
        m_load->outcome = LoadOutcome::ok;
        m_load->status = end.status;
    } else {
        m_load->outcome = LoadOutcome::failed;
        m_load->error = end.error.isEmpty() ? u"the load failed"_s : end.error;
    }
    m_load->noDocument = end.noDocument;
    m_load->serversDocument =
        m_load->outcome != LoadOutcome::failed && !end.errorPage && !end.noDocument;
    // An end with a document commits it, also where the engine said nothing (a load of the
    // address shown).
    if ((m_load->outcome != LoadOutcome::failed || end.errorPage) && !end.noDocument) {
        commit();
    }
    endNow(m_load->outcome);
}

void LoadTracker::becameDownload(const QUrl& url, const QString& type) {
    if (!m_load || m_load->phase != Phase::ended || !m_load->noDocument || !knows(url)) {
        return;
    }
    m_load->outcome = LoadOutcome::failed;
    m_load->status.reset();
    m_load->error =
        type.isEmpty() ? QString(downloadNotPage) : u"%1 (%2)"_s.arg(downloadNotPage, type);
}

void LoadTracker::measured(quint64 load, const Figures& figures) {
    if (!m_load || m_load->id != load || m_load->phase != Phase::ended) {
        return;
    }
    if (!m_load->sameDocument && m_load->serversDocument && figures.timeOrigin &&
        *figures.timeOrigin < static_cast<double>(m_load->startWall) - originSlackMs) {
        // The document is older than this load: the end was that of the load it replaced, at
        // the same address. This one is still under way.
        m_load->phase = Phase::underWay;
        m_load->outcome = LoadOutcome::failed;
        m_load->status.reset();
        m_load->error.clear();
        return;
    }
    close(figures);
}

void LoadTracker::rendererGone(const QString& why) {
    if (m_load && m_load->phase == Phase::ended) {
        close({});
    } else if (m_load && m_load->committed) {
        m_load->outcome = LoadOutcome::failed;
        m_load->serversDocument = false;
        m_load->error =
            why.isEmpty() ? QString(rendererEnded) : u"%1 (%2)"_s.arg(rendererEnded, why);
        m_load->endMonotonic = m_clock.monotonicMs();
        m_load->phase = Phase::ended;
        close({});
    }
    // (A load not committed yet goes on in a new renderer.) The documents of the waiting lines
    // went with their renderer: nothing more can be read of them.
    flush();
}

void LoadTracker::nothingStarted() {
    if (!awaitingStart()) {
        return;
    }
    m_load->error = QString(noLoadStarted);
    endNow(LoadOutcome::failed);
}

void LoadTracker::endRun() {
    cutOff(runEnded);
}

void LoadTracker::cutOff(QLatin1StringView why) {
    closeOpen(why);
    if (m_step) {
        endStep(LoadOutcome::cutOff, QString(why), true, {});
    }
    leave();
}

void LoadTracker::stepActed() {
    if (m_step) {
        m_step->actedMonotonic = m_clock.monotonicMs();
    }
}

bool LoadTracker::stepLoadOpen() const {
    return m_step && m_load && m_load->step == m_step->id;
}

void LoadTracker::beginStep(const Step& step) {
    if (m_step) {
        endStep(LoadOutcome::cutOff, QString(stepEnded), false, {});
    }
    OpenStep open;
    open.id = ++m_nextStep;
    open.step = step;
    open.startMonotonic = m_clock.monotonicMs();
    open.startWall = m_clock.wallMs();
    open.cpuAtStart = m_clock.cpu();
    open.activeUsers = m_activeUsers;
    if (step.number == 1) {
        m_journeyStartMonotonic = open.startMonotonic;
    }
    m_step = std::move(open);
}

void LoadTracker::endStep(LoadOutcome outcome, const QString& error, bool endsJourney,
                          const QUrl& shown) {
    if (!m_step) {
        return;
    }
    if (m_load && m_load->step == m_step->id) {
        // A load of the step still open at its end is given up with it; its line is the step's.
        closeOpen(outcome == LoadOutcome::cutOff ? QLatin1StringView(runEnded) : stepEnded);
    }
    const OpenStep step = std::move(*m_step);
    m_step.reset();
    const qint64 now = m_clock.monotonicMs();
    qint64 endMonotonic = now; // the step's end
    // The step's last load is its line; those before it are folded into it.
    auto last = m_lines.end();
    for (auto line = m_lines.begin(); line != m_lines.end(); ++line) {
        if (line->step == step.id) {
            last = line;
        }
    }
    LoadRecord* record = nullptr;
    if (last != m_lines.end()) {
        for (auto line = m_lines.begin(); line != m_lines.end();) {
            line = line->step == step.id && line != last ? m_lines.erase(line) : std::next(line);
        }
        last = std::find_if(m_lines.begin(), m_lines.end(),
                            [&step](const Line& line) { return line.step == step.id; });
        last->held = false;
        record = &last->record;
        // From the step's start (its input, its navigation) to the end of the page it reached;
        // a step that failed after that, to its failure.
        const qint64 end = outcome == LoadOutcome::ok
                               ? last->endWall
                               : step.startWall + (now - step.startMonotonic);
        record->startMs = step.startWall;
        record->ms = std::max<qint64>(0, end - step.startWall);
        endMonotonic = step.startMonotonic + record->ms;
        record->activeUsers = step.activeUsers;
        if (outcome != LoadOutcome::ok) {
            record->outcome = outcome;
            record->error = error;
            record->seconds.reset();
        }
    } else {
        if (outcome == LoadOutcome::ok && step.actedMonotonic) {
            endMonotonic = *step.actedMonotonic;
        }
        Line line;
        line.id = 0;
        line.ready = true;
        line.step = step.id;
        line.startWall = step.startWall;
        LoadRecord& made = line.record;
        made.startMs = step.startWall;
        made.address =
            withoutPassword((shown.isEmpty() ? m_lastAddress : shown).toString(QUrl::FullyEncoded));
        made.outcome = outcome;
        made.ms = std::max<qint64>(0, endMonotonic - step.startMonotonic);
        made.error = outcome == LoadOutcome::ok ? QString() : error;
        made.user = m_user;
        made.activeUsers = step.activeUsers;
        const auto cpu = m_clock.cpu();
        if (step.cpuAtStart && cpu) {
            made.hostBusy = CpuLoad::busyPercent(*step.cpuAtStart, *cpu);
        }
        line.endWall = step.startWall + made.ms;
        m_lines.push_back(std::move(line));
        record = &m_lines.back().record;
    }
    record->journey = step.step.journey;
    record->step = step.step.number;
    record->stepType = step.step.type;
    record->stepLabel = step.step.label;
    record->journeySteps = step.step.steps;
    if (endsJourney) {
        record->journeyMs = std::max<qint64>(0, endMonotonic - m_journeyStartMonotonic);
    }
    release();
}

void LoadTracker::endForGood() {
    m_over = true;
    endRun();
}

void LoadTracker::closeOpen(QLatin1StringView why) {
    if (!m_load) {
        return;
    }
    if (m_load->phase != Phase::ended) {
        m_load->outcome = LoadOutcome::cutOff;
        m_load->status.reset();
        m_load->serversDocument = false;
        m_load->error = QString(why);
        m_load->endMonotonic = m_clock.monotonicMs();
    }
    close({});
}

namespace {
// The page's figures of the server's own document.
void putFigures(LoadRecord& record, const LoadTracker::Figures& figures) {
    record.ttfbMs = figures.ttfbMs;
    record.domMs = figures.domMs;
    record.loadMs = figures.loadMs;
    record.bytes = figures.bytes;
    record.fcpMs = figures.fcpMs;
    record.lcpMs = figures.lcpMs;
    record.cls = figures.cls;
    record.requests.reset();
    if (figures.resources) {
        record.requests = 1 + *figures.resources;
    }
    record.failedRequests = figures.failedResources;
    record.resourceBytes = figures.resourceBytes;
}
} // namespace

void LoadTracker::close(const Figures& figures) {
    Load load = std::move(*m_load);
    m_load.reset();
    m_lastAddress = load.known.isEmpty() ? load.address : load.known.last();

    LoadRecord record;
    record.startMs = load.startWall;
    record.address = withoutPassword(load.address.toString(QUrl::FullyEncoded));
    record.outcome = load.outcome;
    record.status = load.status;
    record.ms = std::max<qint64>(0, load.endMonotonic - load.startMonotonic);
    record.error = load.outcome == LoadOutcome::ok ? QString() : load.error;
    if (record.ended()) {
        record.seconds = m_seconds;
    }
    record.user = m_user;
    record.activeUsers = load.activeUsers;
    // Only the server's own document has figures of the server's.
    const bool figured = load.serversDocument && !load.sameDocument;
    if (figured) {
        putFigures(record, figures);
    }
    const auto now = m_clock.cpu();
    if (load.cpuAtStart && now) {
        record.hostBusy = CpuLoad::busyPercent(*load.cpuAtStart, *now);
    }
    // The line waits before anything hears of the close: a step taken there leaves its page.
    Line line;
    line.id = load.id;
    line.record = record;
    line.startWall = load.startWall;
    line.endWall = load.startWall + record.ms;
    line.origin = figured ? figures.timeOrigin : std::nullopt;
    line.ready = !figured;
    line.step = load.step;
    line.held = m_step && load.step == m_step->id;
    m_lines.push_back(std::move(line));
    emit closed(record);
    release();
}

void LoadTracker::leave() {
    QList<quint64> wanted;
    for (Line& line : m_lines) {
        if (!line.ready && !line.asked) {
            line.asked = true;
            wanted.append(line.id);
        }
    }
    for (const quint64 load : wanted) {
        emit finalWanted(load);
    }
}

void LoadTracker::finalMeasured(quint64 load, const Figures& figures) {
    const auto line = std::find_if(m_lines.begin(), m_lines.end(),
                                   [load](const Line& waiting) { return waiting.id == load; });
    if (line == m_lines.end() || line->ready || !line->asked) {
        return;
    }
    // Figures of another document (one the page went on to, an older one) are not the load's:
    // its line keeps those of its end.
    if (figures.timeOrigin) {
        const double origin = *figures.timeOrigin;
        const bool same = line->origin
                              ? std::abs(origin - *line->origin) < 1
                              : origin >= static_cast<double>(line->startWall) - originSlackMs &&
                                    origin <= static_cast<double>(line->endWall) + originSlackMs;
        if (same) {
            putFigures(line->record, figures);
        }
    }
    line->ready = true;
    release();
}

void LoadTracker::flush() {
    for (Line& line : m_lines) {
        line.ready = true;
    }
    release();
}

void LoadTracker::release() {
    while (!m_lines.empty() && m_lines.front().ready && !m_lines.front().held) {
        const LoadRecord record = std::move(m_lines.front().record);
        m_lines.pop_front();
        emit lineReady(record);
    }
}
