#pragma once

#include "loadrecord.h"
#include "sitelist.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class Browser;
class JourneyRunner;
namespace journey {
struct Recording;
}

// A running load test: the site list and the current address index, the address to load, the
// delay and the cycle switch, the seconds since the last step, the views and the last load
// time, and the browser that loads. The window shows a session and forwards what the user
// does to it; a run without a window drives sessions alone, one per user.
//
// The counters are kept as text, as the window's text boxes hold them: the user may type
// anything into a box, and the session reads it as a number where it counts.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(Browser& browser, QObject* parent = nullptr);
    ~Session() override;

    Browser& browser() const { return m_browser; }
    SiteList& siteList() { return m_list; }
    const SiteList& siteList() const { return m_list; }

    // The address box's text: what a load loads.
    const QString& address() const { return m_address; }
    void setAddress(const QString& text);
    // The site list entry the cycle selected last. Within the window's list it stays below
    // 32767, as a 16-bit index does; the list of a run without a window may hold more.
    int currentAddressIndex() const { return m_index; }
    void setCurrentAddressIndex(int index) { m_index = index; }
    // Set while a navigation's address joins the list: a selection then loads nothing.
    bool listUpdating() const { return m_listUpdating; }
    void setListUpdating(bool updating) { m_listUpdating = updating; }

    // "Time:", the seconds since the last load started.
    const QString& seconds() const { return m_seconds; }
    void setSeconds(const QString& text);
    // "Views:", the loads that ended.
    const QString& views() const { return m_views; }
    void setViews(const QString& text);
    // "Max:", the last load time in whole seconds.
    const QString& loadTime() const { return m_loadTime; }
    void setLoadTime(const QString& text);
    // "Delay:", the seconds between steps, as typed.
    const QString& delay() const { return m_delay; }
    void setDelay(const QString& text);
    // "Cycle": 1 steps through the list; 0 (and 2, greyed) does not.
    int cycle() const { return m_cycle; }
    void setCycle(int value);
    // The user this session is, in a run of several (from 1).
    std::optional<int> user() const { return m_user; }
    void setUser(std::optional<int> user);

    // A site list entry "journey:NAME" runs the recording NAME (see journeys.h) instead of
    // loading an address. The journeys of this session's user: the recording as written and as
    // the user runs it (the user's values put in), or why it cannot run.
    struct Journey {
        std::shared_ptr<const journey::Recording> written;
        std::shared_ptr<const journey::Recording> run;
    };
    using JourneyLookup = std::function<std::variant<Journey, QString>(const QString& name)>;
    void setJourneys(JourneyLookup lookup) { m_journeys = std::move(lookup); }
    // A journey is under way: the cycle waits for its end, and the delay counts from there.
    bool journeyRunning() const;
    // What the caption says while a journey runs: "Step 3 of 17: click aria/Sign in".
    const QString& journeyCaption() const { return m_journeyCaption; }

    // One second has passed: the counter rises; at the delay, with cycling on, the next
    // address is loaded.
    void tick();
    // Advances the current address index, back to 0 past the end, and selects that entry.
    void NextAddress();
    // Selects entry `index` as a program does: the address becomes the entry's, and it loads.
    void select(int index);
    // An entry was chosen: the address loads, unless the list is being updated.
    void chooseAddress();
    // Enter in the address box: the address loads, and the cycle starts again from index 0.
    void confirmAddress();
    // A new site list: the counter starts again, the address is emptied, the entries replace
    // the old ones (up to the limit). The current address index stays.
    void loadList(const QStringList& entries);
    // The run ends: the load under way is closed; the waiting lines follow once the page's
    // final figures are read.
    void endRun();
    // A load is open, or a journey is under way.
    bool busy() const;
    // This session's user leaves a run that goes on: the journey or load under way is cut off
    // for `why`.
    void cutOff(QLatin1StringView why);
    // Loads that have closed and whose lines have not gone out yet.
    bool linesWaiting() const;
    // Every waiting line goes out now, with the figures it has.
    void flushLines();

signals:
    void addressChanged(const QString& text);
    void secondsChanged(const QString& text);
    void viewsChanged(const QString& text);
    void loadTimeChanged(const QString& text);
    void delayChanged(const QString& text);
    void cycleChanged(int value);
    // The cycle steps on from `index`.
    void stepping(int index);
    // Entry `index` has been selected.
    void entrySelected(int index);
    // A load is about to be asked for.
    void loadStarting();
    // A load has ended (not cut off): it is a view, timed in whole seconds. Its record carries
    // those seconds. (Every load's record, ended or cut off, comes from the browser's tracker:
    // `LoadTracker::closed` at its close, `LoadTracker::lineReady` for its results line.)
    void downloadComplete(const LoadRecord& record);
    // A journey's step `number` of `steps` has started ("click aria/Sign in").
    void journeyStep(int number, int steps, const QString& label);
    // A journey has ended: all its steps taken (`completed`), or one failed or was cut off.
    void journeyEnded(bool completed);
    // A journey entry could not run, and why: one line.
    void journeyRefused(const QString& message);

private:
    void countView(const LoadRecord& record);
    void runJourney(const QString& name);

    Browser& m_browser;
    SiteList m_list;
    QString m_address;
    int m_index = 0;
    bool m_listUpdating = false;
    QString m_seconds = QStringLiteral("0");
    QString m_views = QStringLiteral("0");
    QString m_loadTime = QStringLiteral("0");
    QString m_delay = QStringLiteral("5");
    int m_cycle = 0;
    std::optional<int> m_user;
    JourneyLookup m_journeys;
    std::unique_ptr<JourneyRunner> m_runner;
    QString m_journeyCaption;
};
