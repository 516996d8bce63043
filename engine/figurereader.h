#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class LoadTracker;
class QWebEnginePage;

// Reads the page's figures for the tracker: once a load has ended (where a view shows the
// page, once the page has reached it), and once more when its page is left. Whatever the page
// does, an answer comes within a second: without figures if they do not come in time.
class FigureReader final : public QObject {
    Q_OBJECT
public:
    FigureReader(LoadTracker& tracker, QObject* parent = nullptr);

    void setPage(QWebEnginePage* page) { m_page = page; }
    // With pictures wanted (a view shows the page), a load closes only once its page has
    // reached the view, so that a picture taken then shows it and not the page before.
    void setPicturesWanted(bool wanted) { m_picturesWanted = wanted; }
    // With painting wanted (a view paints the page, shown or not), a load closes once its
    // page has painted a frame, so that what it painted is measured.
    void setPaintWanted(bool wanted) { m_paintWanted = wanted; }

    // The engine stopped load `load`'s navigation without a document: it may yet be named a
    // download, a moment later, before its figures (none) are given.
    void stoppedWithoutDocument(quint64 load) { m_stopped = load; }
    quint64 stopped() const { return m_stopped; }
    // The load being measured, if any (0).
    quint64 measuring() const { return m_measuring; }
    // The load being measured has closed: nothing more is read for it.
    void loadClosed();

private:
    void loadEnded(quint64 load, bool serversDocument);
    void checkPainted();
    void measure(quint64 load);
    void readFinal(quint64 load);

    LoadTracker& m_tracker;
    QPointer<QWebEnginePage> m_page;
    bool m_picturesWanted = false;
    bool m_paintWanted = false;
    quint64 m_measuring = 0;
    bool m_serversDocument = false;
    quint64 m_stopped = 0;
    QTimer m_paintPoll;
    QElapsedTimer m_sinceEnd;
};
