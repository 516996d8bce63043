#pragma once

#include "cpuload.h"
#include "loadrecord.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

// The life of every load of one browser page, from the moment it is asked for (or the page
// starts it itself) to the moment it closes. The engine's events are applied to the load they
// belong to; events of a load that has closed or been replaced are dropped. Each load closes
// exactly once, with its own address, outcome, reason and times, and closing is the only way
// a load leaves: the `closed` signal.
//
// A load's results line comes later, when its page is left (the next navigation, the page's
// own, the end of the run): what a page paints and shifts after its load event counts, so the
// figures of the server's document are read once more then, and the line (`lineReady`) carries
// them, with the times and outcome of the close. A load without such a document has nothing
// to read again. Lines come out in the order the loads closed, each exactly once.
//
// A load goes through these phases:
//   asked     the program navigated; the engine has not begun yet
//   underWay  the engine began (or committed) it
//   ended     the engine ended it; its figures (and, where a picture is wanted, its first
//             frame) are awaited before it closes
// A new navigation closes the open load first: one under way is cut off, one that has ended
// closes with its own outcome, its figures read as its page is left.
class LoadTracker : public QObject {
    Q_OBJECT
public:
    enum class Phase { none, asked, underWay, ended };
    // Who navigates: the program (a step, a typed address), or the page itself; a server's
    // redirect belongs to the navigation it answers.
    enum class Request { program, redirect, page };

    // The engine's word that a load has ended.
    struct End {
        QUrl url;
        bool succeeded = false;
        std::optional<int> status; // the HTTP status, where the engine tells it
        bool errorPage = false;    // the engine shows a page of its own, not the server's
        QString error;             // the engine's reason, for a load that failed
        bool noDocument = false;   // the engine stopped it without a document: the page shown
                                   // stays
    };
    // What the page measured of its document, read once the load has ended and again when its
    // page is left.
    struct Figures {
        std::optional<double>
            timeOrigin; // ms since the epoch: when the document's navigation began
        std::optional<double> ttfbMs;
        std::optional<double> domMs;
        std::optional<double> loadMs;
        std::optional<qint64> bytes;
        // What the page showed and fetched, up to the read.
        std::optional<double> fcpMs;
        std::optional<double> lcpMs;
        std::optional<double> cls;
        std::optional<int> resources;       // asked for besides the document
        std::optional<int> failedResources; // of them, failed or answered 400 and above
        std::optional<qint64> resourceBytes;
    };
    // Where times come from; the tests give their own.
    struct Clock {
        std::function<qint64()> monotonicMs;
        std::function<qint64()> wallMs;
        std::function<std::optional<CpuLoad::Sample>()> cpu;
        static Clock system();
    };

    explicit LoadTracker(QObject* parent = nullptr);
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Who the loads are for, and what they are counted as: the user of a run of several (from
    // 1), and the whole seconds the session's counter shows, as it changes. A load that ends
    // (not cut off) takes the seconds counted when it closes: its record is whole at its close.
    void setUser(std::optional<int> user) { m_user = user; }
    void setSecondsCounted(int seconds) { m_seconds = seconds; }
    // How many users of the run are active, as it changes: a load takes the count at its start.
    void setActiveUsers(std::optional<int> users) { m_activeUsers = users; }

    // A step of a journey: its loads (the navigations it makes, or that its input makes the page
    // make) are the step's, and the step is one line, whether it loaded a page or not.
    struct Step {
        QString journey; // the journey's name, as the site list gives it
        int number = 0;  // from 1
        QString type;
        QString label;
        int steps = 0; // of the journey
    };
    // A step starts now; a step that is open is ended first, as cut off. Step 1 starts a run of
    // its journey.
    void beginStep(const Step& step);
    // The open step ends: `outcome` ok, failed or cutOff, `error` why it was not ok. Its line is
    // the line of the last load it made (the figures of the page it reached, timed from the
    // step's start to that load's end), or, where it made none, a line of its own, timed to now,
    // at the address of the page shown (`shown`). The loads it made before its last are folded
    // into it. `endsJourney`: the line holds the whole run's time too.
    void endStep(LoadOutcome outcome, const QString& error, bool endsJourney, const QUrl& shown);
    bool inStep() const { return m_step.has_value(); }
    // The open step's own doing (its input) is done now: where it loads nothing, it ended here,
    // however long it then waits to see whether the page navigates.
    void stepActed();
    // A journey is done with the page it shows: the lines waiting for its final figures ask for
    // them now, so that a run of a journey has its lines at its end.
    void journeyDone() { leave(); }
    // Loads the open step has made, and whether one of them is still open.
    int stepLoads() const { return m_step ? m_step->loads : 0; }
    bool stepLoadOpen() const;

    // The program navigates to `url`.
    void asked(const QUrl& url);
    // The engine is about to navigate the main frame to another document.
    void requested(const QUrl& url, Request who);
    // The engine began a load.
    void started(const QUrl& url);
    // The main frame shows `url`: a new document, or a move within the one shown.
    void committed(const QUrl& url);
    void ended(const End& end);
    // The navigation of the open load, which the engine stopped without a document, was a
    // download of `url` (of the type given, where known): no page.
    void becameDownload(const QUrl& url, const QString& type);
    // The figures of load `load` are in (empty where none could be read): it closes.
    void measured(quint64 load, const Figures& figures);
    // The renderer of the page has gone.
    void rendererGone(const QString& why);
    // An asked load has had no start, commit or end for a while: it started nothing.
    void nothingStarted();
    // The load under way is closed, and its page is left (the run ends, or the page is replaced).
    void endRun();
    // The run ends for good: as endRun, and no load opens after it, also one whose opening
    // closed the load that ended the run (the step or page navigation that was under way).
    void endForGood();
    bool over() const { return m_over; }
    // The load under way is cut off for `why`, and its page is left; loads open after it as
    // before (a user that leaves a run while it goes on).
    void cutOff(QLatin1StringView why);
    // The figures of load `load`'s page, read once more as the page was left (empty where
    // none could be read): its line goes out, with them where they are of its document.
    void finalMeasured(quint64 load, const Figures& figures);
    // Every line still waiting goes out now, with the figures it has.
    void flush();
    // Loads closed whose lines have not gone out yet.
    bool linesWaiting() const { return !m_lines.empty(); }

    Phase phase() const;
    bool busy() const { return phase() != Phase::none; }
    quint64 load() const;       // the open load's number
    QUrl address() const;       // the open load's address
    bool committedYet() const;  // the open load's document has committed
    bool awaitingStart() const; // asked, and nothing of it seen yet

    // The reasons a load that is not ok gives.
    static constexpr QLatin1StringView nextStep{"next step"};
    static constexpr QLatin1StringView runEnded{"run ended"};
    static constexpr QLatin1StringView rampDown{"ramp down"};
    static constexpr QLatin1StringView rendererEnded{"renderer ended"};
    static constexpr QLatin1StringView replacedByPage{"replaced by the page's own navigation"};
    static constexpr QLatin1StringView noLoadStarted{"no load started"};
    static constexpr QLatin1StringView downloadNotPage{"download, not a page"};
    static constexpr QLatin1StringView noDocument{"stopped without a document"};
    static constexpr QLatin1StringView stepEnded{"step ended"};

signals:
    // The page shown has changed (the window's NavigateComplete2).
    void navigationCommitted();
    // The engine has ended load `load`; its figures are wanted. `serversDocument` is false when
    // no document of the server's is shown (a failed load, the engine's own error page).
    void loadEnded(quint64 load, bool serversDocument);
    // A load has closed: its end (or its cut) for the counters; its line follows.
    void closed(const LoadRecord& record);
    // The page is being left: the figures of load `load`, closed on it, are to be read once
    // more (answered with finalMeasured).
    void finalWanted(quint64 load);
    // A closed load's record is final: its results line. One for each `closed`, in order.
    void lineReady(const LoadRecord& record);

private:
    struct Load {
        quint64 id = 0;
        Request origin = Request::program;
        QUrl address;      // as asked for, or as the page asked for it
        QList<QUrl> known; // every address it has had: asked, redirected to, committed, moved to
        qint64 startMonotonic = 0;
        qint64 startWall = 0;
        std::optional<CpuLoad::Sample> cpuAtStart;
        std::optional<int> activeUsers;
        Phase phase = Phase::asked;
        bool requestSeen = false;
        bool started = false;
        bool committed = false;
        bool sameDocument = false; // a move within the page shown: no document of its own
        quint64 step = 0;          // the journey step that made it, if any
        // Set once it ended:
        LoadOutcome outcome = LoadOutcome::failed;
        std::optional<int> status;
        QString error;
        bool serversDocument = false;
        bool noDocument = false; // the engine stopped it without a document
        qint64 endMonotonic = 0;
    };

    // A closed load's line, until it goes out.
    struct Line {
        quint64 id = 0;
        LoadRecord record;
        qint64 startWall = 0;
        qint64 endWall = 0;
        std::optional<double> origin; // the document's time origin, as read at the load's end
        bool asked = false;           // its final figures are being read
        bool ready = false;
        quint64 step = 0;  // the journey step whose line it becomes, if any
        bool held = false; // its step is open: the step decides what becomes of it
    };
    struct OpenStep {
        quint64 id = 0;
        Step step;
        qint64 startMonotonic = 0;
        qint64 startWall = 0;
        std::optional<CpuLoad::Sample> cpuAtStart;
        std::optional<int> activeUsers;
        int loads = 0;
        std::optional<qint64> actedMonotonic;
    };

    void open(Request origin, const QUrl& url, Phase phase);
    // Closes the open load: one that has ended with its outcome, any other cut off for `why`.
    void closeOpen(QLatin1StringView why);
    void close(const Figures& figures);
    bool knows(const QUrl& url) const;
    void commit();
    void endNow(LoadOutcome outcome);
    // The page shown is left: the lines waiting for its figures ask for them.
    void leave();
    // The lines at the front that are ready go out.
    void release();

    Clock m_clock;
    std::optional<int> m_user;
    int m_seconds = 0;
    std::optional<int> m_activeUsers;
    std::optional<Load> m_load;
    quint64 m_next = 0;
    bool m_over = false;
    std::deque<Line> m_lines;
    std::optional<OpenStep> m_step;
    quint64 m_nextStep = 0;
    QUrl m_lastAddress; // of the last load closed: the page shown, as far as the loads tell
    qint64 m_journeyStartMonotonic = 0; // when the run of the journey began (its step 1)
};
