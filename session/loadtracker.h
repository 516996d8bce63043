#pragma once

#include "cpuload.h"
#include "loadrecord.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// The life of every load of one browser page, from the moment it is asked for (or the page
// starts it itself) to the moment it closes. The engine's events are applied to the load they
// belong to; events of a load that has closed or been replaced are dropped. Each load closes
// exactly once, with its own address, outcome, reason and times, and closing is the only way
// a load leaves: the `closed` signal.
//
// A load goes through these phases:
//   asked     the program navigated; the engine has not begun yet
//   underWay  the engine began (or committed) it
//   ended     the engine ended it; its figures (and, where a picture is wanted, its first
//             frame) are awaited before it closes
// A new navigation closes the open load first: one under way is cut off, one that has ended
// closes with its own outcome and whatever figures came.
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
    // What the page measured of its document, read once the load has ended.
    struct Figures {
        std::optional<double>
            timeOrigin; // ms since the epoch: when the document's navigation began
        std::optional<double> ttfbMs;
        std::optional<double> domMs;
        std::optional<double> loadMs;
        std::optional<qint64> bytes;
        // What the page showed and fetched, up to the close.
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
    // The run ends.
    void endRun();

    Phase phase() const;
    bool busy() const { return phase() != Phase::none; }
    quint64 load() const;       // the open load's number
    QUrl address() const;       // the open load's address
    bool committedYet() const;  // the open load's document has committed
    bool awaitingStart() const; // asked, and nothing of it seen yet

    // The reasons a load that is not ok gives.
    static constexpr QLatin1StringView nextStep{"next step"};
    static constexpr QLatin1StringView runEnded{"run ended"};
    static constexpr QLatin1StringView rendererEnded{"renderer ended"};
    static constexpr QLatin1StringView replacedByPage{"replaced by the page's own navigation"};
    static constexpr QLatin1StringView noLoadStarted{"no load started"};
    static constexpr QLatin1StringView downloadNotPage{"download, not a page"};
    static constexpr QLatin1StringView noDocument{"stopped without a document"};

signals:
    // The page shown has changed (the window's NavigateComplete2).
    void navigationCommitted();
    // The engine has ended load `load`; its figures are wanted. `serversDocument` is false when
    // no document of the server's is shown (a failed load, the engine's own error page).
    void loadEnded(quint64 load, bool serversDocument);
    void closed(const LoadRecord& record);

private:
    struct Load {
        quint64 id = 0;
        Request origin = Request::program;
        QUrl address;      // as asked for, or as the page asked for it
        QList<QUrl> known; // every address it has had: asked, redirected to, committed, moved to
        qint64 startMonotonic = 0;
        qint64 startWall = 0;
        std::optional<CpuLoad::Sample> cpuAtStart;
        Phase phase = Phase::asked;
        bool requestSeen = false;
        bool started = false;
        bool committed = false;
        bool sameDocument = false; // a move within the page shown: no document of its own
        // Set once it ended:
        LoadOutcome outcome = LoadOutcome::failed;
        std::optional<int> status;
        QString error;
        bool serversDocument = false;
        bool noDocument = false; // the engine stopped it without a document
        qint64 endMonotonic = 0;
    };

    void open(Request origin, const QUrl& url, Phase phase);
    // Closes the open load: one that has ended with its outcome, any other cut off for `why`.
    void closeOpen(QLatin1StringView why);
    void close(const Figures& figures);
    bool knows(const QUrl& url) const;
    void commit();
    void endNow(LoadOutcome outcome);

    Clock m_clock;
    std::optional<Load> m_load;
    quint64 m_next = 0;
};
