#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class LoadTracker;
class QWebEnginePage;

// A renderer that runs a page's endless script answers nothing, and every later page of the
// same site waits for it for ever. While the page is in use its renderer is asked a trivial
// question twice a second; one that has left a question unanswered for half a second when the
// next navigation comes is hung, and is ended so that the navigation is made in a fresh one. A
// navigation whose renderer has neither answered nor let the new page through within two
// seconds has its renderer ended the same way. The page that owns the watchdog makes the load
// again once the renderer has gone (see restarted()).
class RendererWatchdog final : public QObject {
    Q_OBJECT
public:
    RendererWatchdog(const LoadTracker& tracker, QObject* parent = nullptr);

    // The page whose renderer is watched: a new page, whose renderer owes no answer yet.
    void setPage(QWebEnginePage* page);
    // The page shows a document of its own: its renderer can be asked. (Its first, empty
    // document is not asked: a script run in it makes the engine announce the address of the
    // navigation before it has committed.)
    void setDocumentShown(bool shown) { m_documentShown = shown; }
    bool documentShown() const { return m_documentShown; }

    // The page is in use: asking starts.
    void inUse() { m_asking.start(); }
    // A navigation is about to leave the page shown: its renderer is asked, and has two seconds
    // to let the navigation through.
    void watchNavigation();
    // The engine heard from the page: its renderer lives.
    void heard() { m_askedAt = -1; }
    // The navigation was let through: the renderer lives, and nothing is waited for.
    void letThrough();
    // The navigation has ended: it is no longer waited for.
    void navigationDone() { m_navigationWait.stop(); }
    // A load closed: the page is watched a while longer for a script that holds it.
    void loadClosed();

    // The renderer holds a question unanswered since half a second or more.
    bool hung() const;
    // Ends the page's renderer, for the load under way.
    void restart();
    // The renderer has gone: true where the watchdog ended it (the load under way is to be
    // made again); any answer still on its way is no answer.
    bool restarted();

signals:
    // The renderer is being ended for the load under way.
    void restarting();

private:
    void ask();

    const LoadTracker& m_tracker;
    QPointer<QWebEnginePage> m_page;
    bool m_documentShown = false;
    QElapsedTimer m_clock;
    QTimer m_asking;       // asks the renderer while the page is in use
    qint64 m_askedAt = -1; // the unanswered question, if any
    quint64 m_question = 0;
    qint64 m_lastClose = -1;
    QTimer m_navigationWait;   // after a navigation, for the renderer to let it through
    bool m_restarting = false; // the renderer was ended for the load under way
};
