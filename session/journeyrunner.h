#pragma once

#include "loadtracker.h"
#include "pagedriver.h"
#include "recording.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class Browser;

// Runs a journey once in a browser: its steps in order, each as a person would take it, and
// each one line of the results (its browser's tracker makes the lines: `LoadTracker::beginStep`
// and `endStep`). A step succeeds, or fails for a reason said in the line, which ends the run
// of the journey (the steps after it are not reached and have no line); the run's end (the
// program's) cuts the step under way off. A run of a journey starts as a first visit.
class JourneyRunner : public QObject {
    Q_OBJECT
public:
    JourneyRunner(Browser& browser, PageDriver& driver, QObject* parent = nullptr);

    // Runs `run` (the recording with the user's values put in) under `name`; `written` is the
    // recording as its file holds it, which the lines and messages quote (never a typed value,
    // never a value of the user's row).
    void start(const QString& name, const journey::Recording& written,
               const journey::Recording& run);
    bool running() const { return m_running; }
    // The run of the journey ends now: the step under way is cut off for `why`.
    void cutOff(QLatin1StringView why);

    // After input, how long the page has to begin a navigation for it to be the step's.
    static constexpr int navigationGraceMs = 100;
    // How often a step looks again for what it waits for.
    static constexpr int pollMs = 50;

signals:
    // Step `number` of `steps` has started: "click aria/Sign in".
    void stepStarted(int number, int steps, const QString& label);
    // The run of the journey is over: all its steps taken, or one failed or was cut off.
    void finished(bool completed);

private:
    enum class Wait { nothing, element, change, count, expression, scroll, settle, load };

    void beginStep();
    void act();
    void poll();
    void again();
    void afterInput();
    void succeed();
    void fail(const QString& reason);
    void end(LoadOutcome outcome, const QString& reason);
    bool timedOut() const;
    QString selectorText() const;
    bool pageMatches(const journey::NavigationAssert& wanted) const;

    Browser& m_browser;
    PageDriver& m_driver;
    QString m_name;
    journey::Recording m_written;
    journey::Recording m_run;
    int m_index = 0; // the step under way, from 0
    bool m_running = false;
    Wait m_wait = Wait::nothing;
    quint64 m_generation = 0; // answers of an earlier wait are dropped
    QElapsedTimer m_stepClock;
    qint64 m_inputAt = 0; // when the step's input was given, on the step's clock
    int m_loadsAtInput = 0;
    bool m_seenHidden = false; // the element was found, but not visible
    bool m_asked = false;      // a question to the page is out
    quint64 m_expression = 0;
    QTimer m_poll;
};
