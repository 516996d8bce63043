#include "figurereader.h"

#include "loadtracker.h"
#include "pagescripts.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

#include <chrono>

using namespace std::chrono_literals;

namespace {
// How long a page may take to reach the view after its load ended before it closes anyway
// (a page that never paints, a hidden view); and how long its figures may take to come.
constexpr qint64 maxPaintWaitMs = 1000;
// From the engine's stop of a navigation to its word that the navigation was a download (a few
// milliseconds).
constexpr auto downloadNamedWithin = 300ms;
// From the renderer's frame to the view's picture.
constexpr auto displayLag = 40ms;
} // namespace

FigureReader::FigureReader(LoadTracker& tracker, QObject* parent)
    : QObject(parent), m_tracker(tracker) {
    connect(&m_tracker, &LoadTracker::loadEnded, this, &FigureReader::loadEnded);
    connect(&m_tracker, &LoadTracker::finalWanted, this, &FigureReader::readFinal);
    m_paintPoll.setInterval(10ms);
    connect(&m_paintPoll, &QTimer::timeout, this, &FigureReader::checkPainted);
}

void FigureReader::loadClosed() {
    m_measuring = 0;
    m_stopped = 0;
    m_paintPoll.stop();
}

// A load has ended (succeeded, failed, or with an error status). Where a view shows the page,
// it closes once its page has reached the view: two animation frames after the load ended,
// the renderer has produced a frame of it. Then its figures are read, and it closes.
void FigureReader::loadEnded(quint64 load, bool serversDocument) {
    m_measuring = load;
    m_serversDocument = serversDocument;
    m_sinceEnd.start();
    if ((!m_picturesWanted && !m_paintWanted) || !m_page) {
        measure(load);
        return;
    }
    // A view that only paints (no picture is taken of it) is asked less often.
    m_paintPoll.setInterval(m_picturesWanted ? 10ms : 25ms);
    m_page->runJavaScript(pagescripts::markPainted(load), QWebEngineScript::ApplicationWorld);
    m_paintPoll.start();
}

void FigureReader::checkPainted() {
    const quint64 load = m_measuring;
    if (load == 0 || !m_page || m_sinceEnd.elapsed() > maxPaintWaitMs) {
        m_paintPoll.stop();
        measure(load);
        return;
    }
    m_page->runJavaScript(
        pagescripts::paintedFor(load), QWebEngineScript::ApplicationWorld,
        [this, load](const QVariant& answer) {
            if (pagescripts::painted(answer) && load == m_measuring && m_paintPoll.isActive()) {
                m_paintPoll.stop();
                QTimer::singleShot(displayLag, this, [this, load] { measure(load); });
            }
        });
}

void FigureReader::measure(quint64 load) {
    if (load == 0 || load != m_measuring) {
        return;
    }
    if (!m_serversDocument) {
        if (load == m_stopped) {
            // A download is named a moment after the engine stopped its navigation.
            QTimer::singleShot(downloadNamedWithin, this, [this, load] {
                if (load == m_measuring) {
                    m_tracker.measured(load, {});
                }
            });
            return;
        }
        m_tracker.measured(load, {});
        return;
    }
    // Whatever the page does, the load closes: without figures if they do not come in time.
    QTimer::singleShot(maxPaintWaitMs, this, [this, load] {
        if (load == m_measuring) {
            m_tracker.measured(load, {});
        }
    });
    if (!m_page) {
        return;
    }
    m_page->runJavaScript(pagescripts::figures(), QWebEngineScript::ApplicationWorld,
                          [this, load](const QVariant& answer) {
                              if (load == m_measuring) {
                                  m_tracker.measured(load, pagescripts::figuresOf(answer));
                              }
                          });
}

// The page is being left (the navigation that leaves it has not been made yet): the figures of
// a load that closed on it are read once more, for what it painted and shifted after its load
// event. Whatever the page does, the line goes out: with the figures of the load's end if these
// do not come in time.
void FigureReader::readFinal(quint64 load) {
    QTimer::singleShot(maxPaintWaitMs, this, [this, load] { m_tracker.finalMeasured(load, {}); });
    if (!m_page) {
        return;
    }
    m_page->runJavaScript(pagescripts::figures(), QWebEngineScript::ApplicationWorld,
                          [this, load](const QVariant& answer) {
                              m_tracker.finalMeasured(load, pagescripts::figuresOf(answer));
                          });
}
