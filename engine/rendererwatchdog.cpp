#include "rendererwatchdog.h"

#include "loadtracker.h"
#include "pagescripts.h"

#include <QWebEnginePage>
#include <QWebEngineScript>

#include <chrono>
#include <csignal>
#include <utility>

#include <sys/types.h>

using namespace std::chrono_literals;

namespace {
// A question the renderer has left unanswered this long when the next navigation comes
// means its page's script holds it.
constexpr qint64 hungAfterMs = 500;
// After its last load closed, a page is watched this long for a script that holds it.
constexpr qint64 watchAfterCloseMs = 5000;
} // namespace

RendererWatchdog::RendererWatchdog(const LoadTracker& tracker, QObject* parent)
    : QObject(parent), m_tracker(tracker) {
    m_clock.start();
    m_asking.setInterval(250ms);
    connect(&m_asking, &QTimer::timeout, this, &RendererWatchdog::ask);
    m_navigationWait.setSingleShot(true);
    m_navigationWait.setInterval(2s);
    connect(&m_navigationWait, &QTimer::timeout, this, [this] {
        if (m_tracker.busy() && !m_tracker.committedYet() && m_askedAt >= 0) {
            restart();
        }
    });
}

void RendererWatchdog::setPage(QWebEnginePage* page) {
    m_page = page;
    m_documentShown = false;
    m_askedAt = -1; // a question to the old page's renderer is no longer waited for
    ++m_question;
}

void RendererWatchdog::watchNavigation() {
    if (m_page && m_documentShown && m_page->renderProcessPid() > 0) {
        ask();
        m_navigationWait.start();
    }
}

void RendererWatchdog::letThrough() {
    m_askedAt = -1;
    m_navigationWait.stop();
}

void RendererWatchdog::loadClosed() {
    m_navigationWait.stop();
    m_lastClose = m_clock.elapsed();
}

void RendererWatchdog::ask() {
    const bool inUse = m_tracker.busy() ||
                       (m_lastClose >= 0 && m_clock.elapsed() - m_lastClose < watchAfterCloseMs);
    if (!inUse) {
        m_asking.stop();
        return;
    }
    if (!m_page || !m_documentShown || m_askedAt >= 0 || m_page->renderProcessPid() <= 0) {
        return;
    }
    m_askedAt = m_clock.elapsed();
    const quint64 question = ++m_question;
    m_page->runJavaScript(pagescripts::ping(), QWebEngineScript::ApplicationWorld,
                          [this, question](const QVariant&) {
                              if (question == m_question) {
                                  m_askedAt = -1;
                              }
                          });
}

bool RendererWatchdog::hung() const {
    return m_page && m_askedAt >= 0 && m_clock.elapsed() - m_askedAt >= hungAfterMs &&
           m_page->renderProcessPid() > 0;
}

void RendererWatchdog::restart() {
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    if (pid <= 0 || m_restarting) {
        return;
    }
    m_restarting = true;
    m_navigationWait.stop();
    emit restarting();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

bool RendererWatchdog::restarted() {
    m_askedAt = -1;
    ++m_question; // an answer still on its way is no answer
    return std::exchange(m_restarting, false);
}
