#include "webenginebrowser.h"

#include "cpuload.h"
#include "quietpage.h"

#include <QCoreApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <chrono>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : BrowserControl(parent) {
    m_view = new QWebEngineView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    // The main frame's navigation has committed once the view announces the new address;
    // load() (unlike setUrl()) announces it only then.
    connect(m_view, &QWebEngineView::urlChanged, this, &WebEngineBrowser::onUrlChanged);
    // The view's own signals: asking for its page here would start the engine before the
    // window is shown, which costs start-up time.
    connect(m_view, &QWebEngineView::loadStarted, this, &WebEngineBrowser::onLoadStarted);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebEngineBrowser::awaitPaint);
    m_paintPoll.setInterval(10ms);
    connect(&m_paintPoll, &QTimer::timeout, this, &WebEngineBrowser::checkPainted);
    // Every network load reports its start at once, before any answer from the server.
    m_startWait.setSingleShot(true);
    m_startWait.setInterval(1s);
    connect(&m_startWait, &QTimer::timeout, this, [this] {
        if (m_awaitingStart) {
            endWithoutLoad();
        }
    });
    m_rendererWait.setSingleShot(true);
    m_rendererWait.setInterval(2s);
    connect(&m_rendererWait, &QTimer::timeout, this, &WebEngineBrowser::restartRenderer);
}

QuietPage* WebEngineBrowser::page() {
    if (m_page && m_pageCacheEnabled != m_cacheEnabled) {
        // The cache is the profile's, chosen when the profile is made: a profile whose
        // network had started kept its cache although told to drop it. Another page on a new
        // profile takes over at this navigation; the old page goes before its profile.
        QWebEngineProfile* oldProfile = m_page->profile();
        m_page->disconnect(this);
        connect(m_page, &QObject::destroyed, oldProfile, &QObject::deleteLater);
        m_page->deleteLater();
        m_page = nullptr;
    }
    if (!m_page) {
        auto* profile = new QWebEngineProfile(this); // off the record: nothing kept on disk
        profile->setHttpCacheType(m_cacheEnabled ? QWebEngineProfile::MemoryHttpCache
                                                 : QWebEngineProfile::NoCache);
        m_pageCacheEnabled = m_cacheEnabled;
        m_page = new QuietPage(profile, m_view);
        m_view->setPage(m_page);
        m_engineLoading = false;
        connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineBrowser::onLoadingChanged);
        connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
            if (!m_restarting) {
                return;
            }
            m_restarting = false;
            m_engineLoading = false;
            // The hung page's load was recorded as cut off when the navigation that waited
            // for it began; that navigation starts anew.
            m_busy = true;
            m_navigating = true;
            m_page->expect(m_address);
            m_page->load(m_address);
        });
    }
    return m_page;
}

namespace {
// Adds a feature to the engine's flags: to the user's own switch when they give one (of two
// switches of a name, the engine would take only the last), else as a switch of its own.
void addFeature(QByteArray& flags, const QByteArray& switchName, const QByteArray& feature) {
    if (flags.contains(feature)) {
        return;
    }
    const qsizetype at = flags.indexOf(switchName);
    if (at < 0) {
        flags.append(flags.isEmpty() ? "" : " ").append(switchName + feature);
        return;
    }
    const qsizetype valueEnd = flags.indexOf(' ', at);
    flags.insert(valueEnd < 0 ? flags.size() : valueEnd, ',' + feature);
}
} // namespace

void WebEngineBrowser::prepareEnvironment() {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The engine keeps showing the previous page of a site until the next one has painted
    // text or images, for up to half a second: a snapshot would picture the old page. The
    // window should show what the site has delivered, so that holding is switched off.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    addFeature(flags, "--disable-features=", "PaintHolding");
    // Each renderer keeps the stylesheets, scripts and images it loaded in a memory of its own,
    // apart from the profile's cache, and gives them to the next page that asks for the same
    // address, so that a second view of a page asked the server for the page alone. Kept
    // for each page on its own, they are asked for again as a first visit asks for them;
    // with the browser cache chosen, the profile's cache still answers them.
    addFeature(flags, "--enable-features=", "ScopeMemoryCachePerContext");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The view is drawn by a Qt Quick scene inside the window. With OpenGL (software OpenGL on
    // most test machines) every change of a text box recomposes the whole window through it:
    // the one-second counter alone cost about 1 % of a core. Drawn in software, the window
    // repaints only what changed (0.1 %) and a page load costs half the CPU time. A user who
    // needs the engine's OpenGL (WebGL pages) sets QT_QUICK_BACKEND themselves.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void WebEngineBrowser::Navigate(const QString& address) {
    // Whatever the user typed becomes an address the way a browser's address bar makes one;
    // an empty text, or one that makes no address, loads nothing.
    const QUrl url = QUrl::fromUserInput(address);
    if (address.trimmed().isEmpty() || !url.isValid()) {
        return;
    }
    QuietPage* quiet = page();
    const bool rendererInUse = quiet->renderProcessPid() > 0;
    // A load that has not ended is replaced, and will never report its end.
    if (m_busy && !m_awaitingPaint) {
        LoadReport cut = m_current;
        cut.outcome = u"cut-off"_s;
        cut.ms = -1;
        emit loadCutOff(closeRecord(cut));
    }
    beginRecord(address);
    m_currentUrl = url;
    m_address = url;
    m_busy = true;
    m_navigating = true;
    // While the engine still has a load open, the one that replaces it reports no start.
    m_awaitingStart = !m_engineLoading;
    if (m_awaitingStart) {
        m_startWait.start();
    }
    if (rendererInUse) {
        checkRenderer();
    }
    quiet->expect(url);
    quiet->load(url);
}

void WebEngineBrowser::checkRenderer() {
    const quint64 question = ++m_rendererQuestion;
    m_rendererWait.start();
    m_page->runJavaScript(u"0"_s, QWebEngineScript::ApplicationWorld,
                          [this, question](const QVariant&) {
                              if (question == m_rendererQuestion) {
                                  m_rendererWait.stop();
                              }
                          });
}

void WebEngineBrowser::restartRenderer() {
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    if (pid <= 0 || m_restarting) {
        return;
    }
    m_restarting = true;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void WebEngineBrowser::onUrlChanged() {
    if (m_navigating || m_busy) {
        m_navigating = false;
        m_rendererWait.stop(); // the new page got through
        emit NavigateComplete2();
    }
    // Committed without a start: the engine has moved within the page shown.
    if (m_awaitingStart) {
        endWithoutLoad();
    }
}

void WebEngineBrowser::endWithoutLoad() {
    // Within the page shown, or nothing at all: no document arrived with it.
    m_current.outcome = m_navigating ? u"failed"_s : u"ok"_s;
    m_current.ms = m_sinceStart.elapsed();
    m_awaitingStart = false;
    m_startWait.stop();
    m_navigating = false;
    m_awaitingPaint = true;
    finishLoad();
}

Outcome<QString> WebEngineBrowser::LocationName() const {
    const QUrl url = m_view->url();
    const QString title = m_view->title();
    // Without a title of its own the engine shows the address without its scheme.
    QString bare = url.toDisplayString(QUrl::RemoveScheme | QUrl::StripTrailingSlash);
    if (bare.startsWith(u"//"_s)) {
        bare.remove(0, 2);
    }
    if (title.isEmpty() || title == bare) {
        return url.toString(QUrl::FullyEncoded);
    }
    return title;
}

Outcome<QString> WebEngineBrowser::LocationURL() const {
    return m_view->url().toString(QUrl::FullyEncoded);
}

bool WebEngineBrowser::Busy() const {
    return m_busy;
}

void WebEngineBrowser::setCacheEnabled(bool enabled) {
    m_cacheEnabled = enabled; // taken by the page of the next navigation
}

void WebEngineBrowser::beginRecord(const QString& address) {
    m_current = LoadReport{};
    m_current.address = address;
    m_sinceStart.start();
    m_cpuAtStart = CpuLoad::sample();
}

LoadReport WebEngineBrowser::closeRecord(const LoadReport& report) const {
    LoadReport closed = report;
    // No document arrived: the timing is the engine's own error page's.
    if (closed.outcome == u"failed"_s) {
        closed.ttfbMs = closed.domMs = closed.loadMs = std::nullopt;
        closed.bytes = std::nullopt;
    }
    if (closed.ms < 0) {
        closed.ms = m_sinceStart.elapsed();
    }
    const auto now = CpuLoad::sample();
    if (m_cpuAtStart && now) {
        closed.hostBusy = CpuLoad::busyPercent(*m_cpuAtStart, *now);
    }
    return closed;
}

// The engine's word on how the load ended. A page that the server answers with an error
// status is shown all the same, but as an error.
void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    // A load that was replaced may still report its end; a stopped load is one replaced.
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus ||
        info.status() == QWebEngineLoadingInfo::LoadStoppedStatus ||
        (!m_currentUrl.isEmpty() && info.url() != m_currentUrl && m_navigating)) {
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_current.outcome = u"ok"_s;
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
            m_current.status = info.errorCode();
            m_current.outcome = info.errorCode() >= 400 ? u"http-error"_s : u"ok"_s;
        } else {
            m_current.outcome = u"failed"_s;
        }
        break;
    }
    if (m_current.ms < 0) {
        m_current.ms = m_sinceStart.elapsed();
    }
}

void WebEngineBrowser::onLoadStarted() {
    finishLoad(); // a load still waiting for its picture has ended all the same
    // A load that the page started itself (a link, a refresh) is recorded from here.
    if (!m_navigating) {
        beginRecord(m_view->url().toString(QUrl::FullyEncoded));
        m_currentUrl.clear();
    }
    m_awaitingStart = false;
    m_startWait.stop();
    m_engineLoading = true;
    m_busy = true;
}

namespace {
// How long a page may take to reach the window after its load ended before the end is
// reported anyway (a page that never paints, a hidden window).
constexpr qint64 maxPaintWaitMs = 1000;
// From the renderer's frame to the window's picture.
constexpr auto displayLag = 40ms;
} // namespace

// A load has ended: succeeded, failed (a closed port, an unknown host, also a 404) or
// stopped. It is reported once its page has reached the window, so that whatever looks at
// the window then (a snapshot) sees the new page and not the one before. Two animation
// frames after the load ended, the renderer has produced a frame of the finished page; the
// check runs in a JavaScript world of its own, invisible to the page.
void WebEngineBrowser::awaitPaint(bool ok) {
    m_engineLoading = false;
    if (m_restarting) {
        return; // the renderer was ended; the load it held is made again
    }
    if (m_current.ms < 0) {
        m_current.ms = m_sinceStart.elapsed();
    }
    if (m_current.outcome.isEmpty()) {
        m_current.outcome = ok ? u"ok"_s : u"failed"_s;
    }
    m_rendererWait.stop();
    m_awaitingPaint = true;
    ++m_loadNumber;
    m_sinceLoadEnd.start();
    m_view->page()->runJavaScript(
        u"requestAnimationFrame(() => requestAnimationFrame(() => { window.vantrelPainted = %1; }));"_s
            .arg(m_loadNumber),
        QWebEngineScript::ApplicationWorld);
    m_paintPoll.start();
}

void WebEngineBrowser::checkPainted() {
    if (!m_awaitingPaint || m_sinceLoadEnd.elapsed() > maxPaintWaitMs) {
        finishLoad();
        return;
    }
    const quint64 load = m_loadNumber;
    // Once painted, the page's Navigation Timing comes back with the answer.
    m_view->page()->runJavaScript(
        u"window.vantrelPainted !== %1 ? false : (() => {"
        u"  const e = performance.getEntriesByType('navigation')[0];"
        u"  return e ? [e.responseStart, e.domContentLoadedEventEnd, e.loadEventEnd,"
        u"              e.transferSize] : true; })()"_s.arg(load),
        QWebEngineScript::ApplicationWorld, [this, load](const QVariant& answer) {
            const bool painted = answer.typeId() == QMetaType::QVariantList || answer.toBool();
            if (painted && load == m_loadNumber && m_paintPoll.isActive()) {
                m_paintPoll.stop();
                const QVariantList timing = answer.toList();
                if (timing.size() == 4 && timing.at(0).toDouble() > 0) {
                    m_current.ttfbMs = timing.at(0).toDouble();
                    m_current.domMs = timing.at(1).toDouble();
                    m_current.loadMs = timing.at(2).toDouble();
                    m_current.bytes = timing.at(3).toLongLong();
                }
                QTimer::singleShot(displayLag, this, [this, load] {
                    if (load == m_loadNumber) {
                        finishLoad();
                    }
                });
            }
        });
}

void WebEngineBrowser::finishLoad() {
    m_paintPoll.stop();
    if (!m_awaitingPaint) {
        return;
    }
    m_awaitingPaint = false;
    ++m_loadNumber; // whatever is still under way for this load is void
    m_last = closeRecord(m_current);
    m_busy = false;
    emit DownloadComplete();
}
