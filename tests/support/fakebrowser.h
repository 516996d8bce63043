#pragma once

#include "browser.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// A browser that loads nothing: it records what it was asked to load, and tells its load
// tracker what an engine would when the test says so, so that every record comes out of the
// real tracker. Time stands still but for the loads' own: a load the test ends after `ms`
// took `ms`. A navigation closes the load open first: one that has ended and waits for its
// picture with its own outcome, any other cut off; once the run has ended, nothing more loads.
// The page's figures are read at once when it is left, and a closed load's line follows at
// once, unless the test holds lines back.
class FakeBrowser final : public Browser {
    Q_OBJECT
public:
    FakeBrowser() {
        LoadTracker::Clock clock;
        clock.monotonicMs = [this] { return m_now; };
        clock.wallMs = [this] { return wallStart + m_now; };
        clock.cpu = [] { return std::optional<CpuLoad::Sample>(); };
        tracker().setClock(clock);
        connect(&tracker(), &LoadTracker::loadEnded, this, [this](quint64 load) {
            if (!m_awaitingPicture) {
                tracker().measured(load, m_figures.value(load));
            }
        });
        connect(&tracker(), &LoadTracker::finalWanted, this, [this](quint64 load) {
            if (holdLines) {
                m_wanted.append(load);
            } else {
                tracker().finalMeasured(load, m_figures.value(load));
            }
        });
    }

    void Navigate(const QString& address) override {
        open([this, address] { tracker().asked(QUrl(address)); });
        if (!tracker().over()) {
            navigations.append(address);
        }
    }
    Outcome<QString> LocationName() const override {
        if (nameFailure) {
            return *nameFailure;
        }
        return name;
    }
    Outcome<QString> LocationURL() const override {
        if (urlFailure) {
            return *urlFailure;
        }
        return url;
    }
    bool Busy() const override { return busy; }
    void endRun() override {
        ++endRuns;
        Browser::endRun();
    }
    PageDriver* driver() override { return pageDriver; }

    // The page `address` named `title` has committed and finished loading.
    void finish(const QString& address, const QString& title) {
        url = address;
        name = title;
        emit NavigateComplete2();
        end();
    }
    // The open load (or, with none open, one the page shown starts itself) closes with
    // `outcome` after `ms`; cut off, it is cut off as by the run's end.
    void end(LoadOutcome outcome = LoadOutcome::ok, qint64 ms = 10) {
        endLoad(outcome, ms, {});
        if (!holdLines) {
            tracker().flush();
        }
    }
    // The open load has ended and waits for its picture, with figures read at its end: it
    // closes at the next navigation, or when picture() says the picture came.
    void endAwaitingPicture(LoadOutcome outcome, qint64 ms, std::optional<double> lcpMs = {}) {
        m_awaitingPicture = true;
        endLoad(outcome, ms, lcpMs);
        m_awaitingPicture = false;
    }
    void picture() {
        if (tracker().phase() == LoadTracker::Phase::ended) {
            tracker().measured(tracker().load(), m_figures.value(tracker().load()));
        }
    }
    // The pages left while lines were held are read now, with these figures where given.
    void releaseLines(std::optional<double> lcpMs = {}, std::optional<double> cls = {}) {
        const QList<quint64> wanted = std::exchange(m_wanted, {});
        for (const quint64 load : wanted) {
            LoadTracker::Figures figures = m_figures.value(load);
            figures.lcpMs = lcpMs ? lcpMs : figures.lcpMs;
            figures.cls = cls ? cls : figures.cls;
            tracker().finalMeasured(load, figures);
        }
    }

    QStringList navigations;
    QString name;
    QString url;
    bool busy = false;
    int endRuns = 0;
    std::optional<Failure> nameFailure;
    std::optional<Failure> urlFailure;
    bool holdLines = false;           // lines wait for releaseLines()
    PageDriver* pageDriver = nullptr; // what journeys drive, where the test gives one
    static constexpr qint64 wallStart = 1'700'000'000'000;

private:
    // Opens a load with `how`, noting when it started.
    template <typename How> void open(How how) {
        const quint64 before = tracker().load();
        how();
        if (tracker().load() != before && tracker().busy()) {
            m_start = m_now;
        }
    }
    void endLoad(LoadOutcome outcome, qint64 ms, std::optional<double> lcpMs) {
        LoadTracker& loads = tracker();
        if (!loads.busy()) {
            open([&] { loads.requested(QUrl(url), LoadTracker::Request::page); });
        }
        if (!loads.busy()) {
            return; // the run is over
        }
        const QUrl address = loads.address();
        m_now = m_start + ms;
        LoadTracker::Figures figures;
        figures.timeOrigin = static_cast<double>(wallStart + m_start);
        figures.lcpMs = lcpMs;
        m_figures.insert(loads.load(), figures);
        if (outcome == LoadOutcome::cutOff) {
            loads.endRun();
            return;
        }
        if (loads.phase() == LoadTracker::Phase::asked) {
            loads.started(address);
        }
        LoadTracker::End end;
        end.url = address;
        end.succeeded = outcome == LoadOutcome::ok;
        if (outcome == LoadOutcome::httpError) {
            end.status = 500;
        }
        loads.ended(end);
    }

    qint64 m_now = 0;
    qint64 m_start = 0;
    bool m_awaitingPicture = false;
    QHash<quint64, LoadTracker::Figures> m_figures; // what each load's page shows
    QList<quint64> m_wanted;                        // pages left while lines were held
};
