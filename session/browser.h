#pragma once

#include "failure.h"
#include "loadtracker.h"
#include "pagedriver.h"

#include <QObject>
#include <QString>

// What a session uses of its browser: the engine's page, or a fake in the tests. The browser
// reports what its engine does to its load tracker, which keeps every load the browser makes,
// whether the program asked for it or the page started it itself: each closes exactly once and
// comes out as one record, from the tracker (`LoadTracker::closed`, then `lineReady`).
class Browser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts loading the address and returns at once; the load under way, if any, is closed
    // first. A text that makes no address loads nothing.
    virtual void Navigate(const QString& address) = 0;
    // The name of the page shown: its title, or its address when it has none.
    virtual Outcome<QString> LocationName() const = 0;
    // The address of the page shown.
    virtual Outcome<QString> LocationURL() const = 0;
    // True while a load is open.
    virtual bool Busy() const { return m_tracker.busy(); }
    // Whether the engine keeps an HTTP cache: off, every view requests the page and its
    // resources as a first-time visitor does. Taken at the next navigation.
    virtual void setCacheEnabled(bool) {}
    // The run ends: the load under way, if any, is closed now, and the page is left: the lines
    // still waiting for its final figures follow when these are read (a second at most).
    virtual void endRun() { m_tracker.endForGood(); }
    // The user of this browser leaves a run that goes on: the load under way, if any, is cut
    // off for `why`, and the page is left; a later navigation loads as before.
    virtual void cutOff(QLatin1StringView why) { m_tracker.cutOff(why); }

    // What a journey drives in the page shown: none where input cannot reach the page as a
    // person's (no view shows it).
    virtual PageDriver* driver() { return nullptr; }

    // The life of every load this browser makes, and the one source of their records.
    LoadTracker& tracker() { return m_tracker; }
    const LoadTracker& tracker() const { return m_tracker; }

signals:
    // The main frame's navigation has committed: the page shown is another.
    void NavigateComplete2();
    // Something of the browser's engine that whoever runs the test should hear, once: a line
    // for standard error, "vantrel: " first (the window shows none).
    void notice(const QString& line);

private:
    LoadTracker m_tracker;
};
