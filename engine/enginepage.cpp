#include "enginepage.h"

#include "navigationaddress.h"
#include "quietpage.h"
#include "usercookies.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <chrono>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(engineLog, "vantrel.engine", QtWarningMsg)

namespace {
// A question the renderer has left unanswered this long when the next navigation comes
// means its page's script holds it.
constexpr qint64 hungAfterMs = 500;
// After its last load closed, a page is watched this long for a script that holds it.
constexpr qint64 watchAfterCloseMs = 5000;
// How long a page may take to reach the view after its load ended before it closes anyway
// (a page that never paints, a hidden view).
constexpr qint64 maxPaintWaitMs = 1000;
// From the engine's stop of a navigation to its word that the navigation was a download (a few
// milliseconds).
constexpr auto downloadNamedWithin = 300ms;
// From the question for a site's service workers to the answer.
constexpr auto workersAnswerWithin = 100ms;
// From the renderer's frame to the view's picture.
constexpr auto displayLag = 40ms;

// What the program follows of each document from its creation, in a world of the program's
// own that the page can neither see nor change: the largest contentful paint candidate, the
// layout shifts as Web Vitals count them (the largest burst: shifts less than 1 s apart, a
// burst at most 5 s long, none right after the user's input), the resources asked for with
// their bytes (Resource Timing, which lists the requests that failed too), and the resources
// that failed to load (an element's error event: a network error or an error status).
const QString observerScript = uR"(
(() => {
  const v = window.__vantrel = { lcp: -1, cls: 0, burst: 0, first: -1, last: -1,
                                 resources: 0, bytes: 0, failed: 0 };
  const observe = (type, take) => {
    try { new PerformanceObserver(list => list.getEntries().forEach(take))
              .observe({type, buffered: true}); } catch (e) {}
  };
  observe('largest-contentful-paint', e => { v.lcp = e.startTime; });
  observe('layout-shift', e => {
    if (e.hadRecentInput) return;
    if (v.burst > 0 && (e.startTime - v.last > 1000 || e.startTime - v.first > 5000)) v.burst = 0;
    if (v.burst === 0) v.first = e.startTime;
    v.burst += e.value; v.last = e.startTime;
    v.cls = Math.max(v.cls, v.burst);
  });
  observe('resource', e => {
    // The browser's own fetch of the site's icon is no resource of the page's.
    if (e.initiatorType === 'other' && /\/favicon\.ico$/.test(new URL(e.name).pathname)) return;
    v.resources++; v.bytes += e.transferSize || 0;
  });
  addEventListener('error', e => {
    const t = e.target;
    if (t && t !== window && (t.src || t.href)) v.failed++;
  }, true);
})();
)"_s;

// The document's Navigation Timing and what the observer gathered, read at the close and again
// when the page is left.
const QString figuresScript = uR"(
(() => {
  const e = performance.getEntriesByType('navigation')[0];
  if (!e) return null;
  const v = window.__vantrel;
  const fcp = performance.getEntriesByName('first-contentful-paint')[0];
  return [performance.timeOrigin, e.responseStart, e.domContentLoadedEventEnd, e.loadEventEnd,
          e.transferSize, fcp ? fcp.startTime : -1, v ? v.lcp : -1, v ? v.cls : -1,
          v ? v.resources : -1, v ? v.failed : -1, v ? v.bytes : -1];
})()
)"_s;

// A figure the page measured: none where it was not (-1).
std::optional<double> measuredValue(const QVariant& value) {
    const double number = value.toDouble();
    return number >= 0 ? std::optional<double>(number) : std::nullopt;
}

// The figures in the figures script's answer: none where the page has no Navigation Timing.
LoadTracker::Figures figuresOf(const QVariant& answer) {
    LoadTracker::Figures figures;
    const QVariantList timing = answer.toList();
    if (timing.size() != 11 || timing.at(1).toDouble() <= 0) {
        return figures;
    }
    figures.timeOrigin = timing.at(0).toDouble();
    figures.ttfbMs = timing.at(1).toDouble();
    figures.domMs = timing.at(2).toDouble();
    figures.loadMs = timing.at(3).toDouble();
    figures.bytes = timing.at(4).toLongLong();
    figures.fcpMs = measuredValue(timing.at(5));
    figures.lcpMs = measuredValue(timing.at(6));
    figures.cls = measuredValue(timing.at(7));
    if (const auto count = measuredValue(timing.at(8))) {
        figures.resources = static_cast<int>(*count);
    }
    if (const auto count = measuredValue(timing.at(9))) {
        figures.failedResources = static_cast<int>(*count);
    }
    if (const auto count = measuredValue(timing.at(10))) {
        figures.resourceBytes = static_cast<qint64>(*count);
    }
    return figures;
}

LoadTracker::Request requestOf(QWebEnginePage::NavigationType type) {
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
        return LoadTracker::Request::program;
    case QWebEnginePage::NavigationTypeRedirect:
        return LoadTracker::Request::redirect;
    default:
        return LoadTracker::Request::page;
    }
}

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

void EnginePage::prepareEnvironment(bool pictures) {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // The engine keeps showing the previous page of a site until the next one has painted
    // text or images, for up to half a second: a snapshot would picture the old page. Where
    // pictures are taken, the view should show what the site has delivered, so that holding is
    // switched off. (Without it the engine paints no page in a view that is not shown: a run
    // without a window and without pictures keeps it, and its pages paint.)
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (pictures) {
        addFeature(flags, "--disable-features=", "PaintHolding");
    }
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

EnginePage::EnginePage(QObject* parent) : Browser(parent), m_cookies(new UserCookies(this)) {
    m_clock.start();
    connect(&m_tracker, &LoadTracker::navigationCommitted, this, [this] {
        m_documentShown = true;
        emit NavigateComplete2();
    });
    connect(&m_tracker, &LoadTracker::loadEnded, this, &EnginePage::onLoadEnded);
    connect(&m_tracker, &LoadTracker::finalWanted, this, &EnginePage::readFinal);
    connect(&m_tracker, &LoadTracker::lineReady, this, &Browser::lineReady);
    connect(&m_tracker, &LoadTracker::closed, this, [this](const LoadRecord& record) {
        m_measuring = 0;
        m_stopped = 0;
        m_download.clear();
        m_paintPoll.stop();
        m_rendererWait.stop();
        m_startWait.stop();
        m_lastClose = m_clock.elapsed();
        askForWorkers();
        emit loadClosed(record);
    });

    // Every network load reports its start at once, before any answer from the server.
    m_startWait.setSingleShot(true);
    m_startWait.setInterval(1s);
    connect(&m_startWait, &QTimer::timeout, &m_tracker, &LoadTracker::nothingStarted);
    m_asking.setInterval(250ms);
    connect(&m_asking, &QTimer::timeout, this, &EnginePage::ask);
    m_rendererWait.setSingleShot(true);
    m_rendererWait.setInterval(2s);
    connect(&m_rendererWait, &QTimer::timeout, this, [this] {
        if (m_tracker.busy() && !m_tracker.committedYet() && m_askedAt >= 0) {
            restartRenderer();
        }
    });
    m_paintPoll.setInterval(10ms);
    connect(&m_paintPoll, &QTimer::timeout, this, &EnginePage::checkPainted);
}

EnginePage::~EnginePage() {
    // The page goes before its profile.
    delete m_page;
    delete m_profile;
}

QWebEnginePage* EnginePage::page() {
    if (!m_page) {
        makePage();
    }
    return m_page;
}

void EnginePage::makePage() {
    QuietPage* old = m_page;
    QWebEngineProfile* oldProfile = m_profile;
    // Off the record (no storage name): nothing is kept on disk. The cache is the profile's,
    // chosen when the profile is made: a profile whose network had started kept its cache
    // although told to drop it.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(m_cacheEnabled ? QWebEngineProfile::MemoryHttpCache
                                               : QWebEngineProfile::NoCache);
    QWebEngineScript observer;
    observer.setName(u"vantrel-observer"_s);
    observer.setWorldId(QWebEngineScript::ApplicationWorld);
    observer.setInjectionPoint(QWebEngineScript::DocumentCreation);
    observer.setRunsOnSubFrames(false);
    observer.setSourceCode(observerScript);
    m_profile->scripts()->insert(observer);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &EnginePage::onDownload);
    m_cookies->give(m_profile);
    m_cookies->follow(m_profile);
    m_pageCacheEnabled = m_cacheEnabled;
    m_viewLeftState = false;
    m_page = new QuietPage(m_profile, this);
    m_engineLoading = false;
    m_documentShown = false;
    m_askedAt = -1; // a question to the old page's renderer is no longer waited for
    ++m_question;
    connect(m_page, &QWebEnginePage::loadingChanged, this, &EnginePage::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        qCDebug(engineLog) << "url changed" << url << (m_dropEvents ? "(dropped)" : "");
        if (m_dropEvents) {
            return;
        }
        m_askedAt = -1; // the renderer let the page through
        m_rendererWait.stop();
        m_tracker.committed(url);
    });
    connect(m_page, &QuietPage::mainFrameNavigation, this,
            [this](const QUrl& url, QWebEnginePage::NavigationType type) {
                qCDebug(engineLog) << "navigation" << url << type;
                noteCredentials(url);
                if (!m_dropEvents) {
                    m_tracker.requested(url, requestOf(type));
                }
            });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                onRendererGone(static_cast<int>(status), exitCode);
            });
    if (old) {
        // The old page goes before its profile; whatever it still does is no longer heard.
        old->disconnect(this);
        oldProfile->disconnect(this);
        connect(old, &QObject::destroyed, oldProfile, &QObject::deleteLater);
        old->deleteLater();
    }
    emit pageMade(m_page);
}

// Credentials an address gives (http://user:pass@host/) stay in the profile's HTTP
// authentication cache, which the engine offers no way to clear: a view that gave them leaves
// them to the next.
void EnginePage::noteCredentials(const QUrl& url) {
    if (!url.userName().isEmpty() || !url.password().isEmpty()) {
        m_viewLeftState = true;
    }
}

// A service worker a page registered answers the next view of its pages. Once a load has
// closed, and no other has opened, the document shown is asked (in the program's own world)
// whether its site has one; the answer comes a moment later. (An empty first document is not
// asked: see load().)
void EnginePage::askForWorkers() {
    const auto idle = [this] {
        return m_page && !m_cacheEnabled && m_documentShown && !m_tracker.busy();
    };
    QTimer::singleShot(0, this, [this, idle] {
        if (!idle()) {
            return;
        }
        // Counts the service workers of the document's site, into the program's own world.
        m_page->runJavaScript(u"navigator.serviceWorker && navigator.serviceWorker"
                              u".getRegistrations().then(found => { window.__vantrelWorkers = "
                              u"found.length; }, () => {}); 0"_s,
                              QWebEngineScript::ApplicationWorld);
        QPointer<QuietPage> page = m_page;
        QTimer::singleShot(workersAnswerWithin, this, [this, idle, page] {
            if (page != m_page || !idle()) {
                return;
            }
            m_page->runJavaScript(u"window.__vantrelWorkers || 0"_s,
                                  QWebEngineScript::ApplicationWorld,
                                  [this, page](const QVariant& workers) {
                                      if (page == m_page && workers.toInt() > 0) {
                                          m_viewLeftState = true;
                                      }
                                  });
        });
    });
}

void EnginePage::setCacheEnabled(bool enabled) {
    m_cacheEnabled = enabled; // taken by the page of the next navigation
}

void EnginePage::Navigate(const QString& text) {
    // Whatever the user typed becomes an address the way a browser's address bar makes one;
    // an empty text, or one that makes no address, loads nothing.
    const auto url = navigationAddress(text);
    if (!url) {
        return;
    }
    if (m_page && m_pageCacheEnabled != m_cacheEnabled) {
        m_tracker.endRun(); // nothing of the old page's is heard once it is replaced
        makePage();
    } else if (m_page && m_viewLeftState && !m_cacheEnabled) {
        // The last view left what a first visit has not: this one is made in a page of a
        // fresh profile, with the user's cookies. The open load closes as the step's when
        // the new one is asked for.
        makePage();
    }
    page();
    noteCredentials(*url);
    const bool hung = rendererHung();
    qCDebug(engineLog) << "navigate" << *url << (hung ? "(renderer hung)" : "");
    m_tracker.asked(*url);
    if (m_tracker.over()) {
        return; // closing the load before it ended the run: this step loads nothing
    }
    m_asking.start();
    if (hung) {
        restartRenderer();
        return;
    }
    load(*url);
}

void EnginePage::load(const QUrl& url) {
    // The renderer of the page shown is asked before the navigation leaves it. (A page that
    // has shown nothing yet is not asked: a script run in its empty first document makes the
    // engine announce the address of the navigation before it has committed.)
    if (m_documentShown && m_page->renderProcessPid() > 0) {
        ask();
        m_rendererWait.start();
    }
    // While the engine still has a load open, the one that replaces it reports no start.
    const bool engineIdle = !m_engineLoading;
    m_page->load(url);
    if (engineIdle && m_tracker.awaitingStart()) {
        m_startWait.start();
    }
}

void EnginePage::ask() {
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
    m_page->runJavaScript(u"0"_s, QWebEngineScript::ApplicationWorld,
                          [this, question](const QVariant&) {
                              if (question == m_question) {
                                  m_askedAt = -1;
                              }
                          });
}

bool EnginePage::rendererHung() const {
    return m_page && m_askedAt >= 0 && m_clock.elapsed() - m_askedAt >= hungAfterMs &&
           m_page->renderProcessPid() > 0;
}

void EnginePage::restartRenderer() {
    const qint64 pid = m_page ? m_page->renderProcessPid() : 0;
    if (pid <= 0 || m_restarting) {
        return;
    }
    m_restarting = true;
    m_rendererWait.stop();
    m_startWait.stop();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

void EnginePage::onRendererGone(int status, int exitCode) {
    qCDebug(engineLog) << "renderer gone" << status << exitCode
                       << (m_restarting ? "(restart)" : "");
    m_askedAt = -1;
    ++m_question; // an answer still on its way is no answer
    m_engineLoading = false;
    if (m_restarting) {
        // Ended by the program for the load under way: that load is made again in a fresh
        // renderer; what the engine says of the ended one until then is not heard.
        m_restarting = false;
        m_dropEvents = true;
        const quint64 load = m_tracker.load();
        const QUrl address = m_tracker.address();
        QTimer::singleShot(0, this, [this, load, address] {
            m_dropEvents = false;
            if (load != 0 && m_tracker.load() == load && !m_tracker.committedYet()) {
                this->load(address);
            }
        });
        return;
    }
    QString why;
    switch (static_cast<QWebEnginePage::RenderProcessTerminationStatus>(status)) {
    case QWebEnginePage::NormalTerminationStatus:
        why = u"exited with code %1"_s.arg(exitCode);
        break;
    case QWebEnginePage::AbnormalTerminationStatus:
        why = u"exited abnormally with code %1"_s.arg(exitCode);
        break;
    case QWebEnginePage::CrashedTerminationStatus:
        why = u"crashed"_s;
        break;
    case QWebEnginePage::KilledTerminationStatus:
        why = u"killed"_s;
        break;
    }
    m_tracker.rendererGone(why);
}

// The engine's word on a load: begun, or ended however it ended. A page that the server
// answers with an error status is shown all the same, but as an error.
void EnginePage::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    qCDebug(engineLog) << "loading" << info.status() << info.url() << info.errorDomain()
                       << info.errorCode() << info.isErrorPage()
                       << (m_dropEvents ? "(dropped)" : "");
    if (m_dropEvents) {
        return;
    }
    m_askedAt = -1; // the engine heard from the page: it lives
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_engineLoading = true;
        m_startWait.stop();
        m_tracker.started(info.url());
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_engineLoading = false;
        endWithoutDocument(info.url());
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    m_engineLoading = false;
    LoadTracker::End end;
    end.url = info.url();
    end.succeeded = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    end.errorPage = info.isErrorPage();
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain && info.errorCode() > 0) {
        end.status = info.errorCode();
    }
    if (!end.succeeded && !end.status) {
        end.error = info.errorString();
    }
    m_tracker.ended(end);
}

// The engine stops a navigation that brings no document (the page shown stays): the server
// answered without one (204 No Content, 205, a 304 to a request that asked for none), or with
// something the engine takes for a download (an attachment, a type it does not show), which it
// names a moment after the stop. The open load ends at the stop, and closes once that moment
// has passed. (A load that another replaced was closed when it was replaced: its stop, if the
// engine gives one, is not the open load's.)
void EnginePage::endWithoutDocument(const QUrl& url) {
    if (m_tracker.phase() == LoadTracker::Phase::ended) {
        return;
    }
    LoadTracker::End end;
    end.url = url;
    end.noDocument = true;
    if (url.scheme() != u"http"_s && url.scheme() != u"https"_s) {
        end.error = QString(LoadTracker::noDocument);
    } else {
        end.succeeded = true;
    }
    const quint64 load = m_tracker.load();
    m_stopped = load;
    m_tracker.ended(end);
    if (m_tracker.load() != load || m_tracker.phase() != LoadTracker::Phase::ended) {
        m_stopped = 0; // the stop was not the open load's
        return;
    }
    if (!m_download.isEmpty()) {
        m_tracker.becameDownload(m_download, m_downloadType);
        m_download.clear();
    }
}

// Nothing is ever saved: a download is cancelled as the engine offers it. Where it is what the
// open load's navigation became, that load is no page.
void EnginePage::onDownload(QWebEngineDownloadRequest* download) {
    qCDebug(engineLog) << "download" << download->url() << download->mimeType();
    download->cancel();
    if (m_stopped != 0 && m_stopped == m_measuring) {
        m_tracker.becameDownload(download->url(), download->mimeType());
    } else {
        m_download = download->url(); // named before the stop
        m_downloadType = download->mimeType();
    }
}

void EnginePage::endRun() {
    m_tracker.endForGood();
    if (m_page) {
        m_page->refuseNavigations(); // a page's own navigation under way then is not made
    }
}

void EnginePage::flushLines() {
    m_tracker.flush();
}

Outcome<QString> EnginePage::LocationName() const {
    if (!m_page) {
        return QString();
    }
    const QUrl url = m_page->url();
    const QString title = m_page->title();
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

Outcome<QString> EnginePage::LocationURL() const {
    return m_page ? m_page->url().toString(QUrl::FullyEncoded) : QString();
}

bool EnginePage::Busy() const {
    return m_tracker.busy();
}

// A load has ended (succeeded, failed, or with an error status). Where a view shows the page,
// it closes once its page has reached the view: two animation frames after the load ended,
// the renderer has produced a frame of it; the check runs in a JavaScript world of the
// program's own, invisible to the page. Then its figures are read, and it closes.
void EnginePage::onLoadEnded(quint64 load, bool serversDocument) {
    m_rendererWait.stop();
    m_startWait.stop();
    m_measuring = load;
    m_serversDocument = serversDocument;
    m_sinceEnd.start();
    if (!m_picturesWanted && !m_paintWanted) {
        measure(load);
        return;
    }
    // A view that only paints (no picture is taken of it) is asked less often.
    m_paintPoll.setInterval(m_picturesWanted ? 10ms : 25ms);
    m_page->runJavaScript(
        u"requestAnimationFrame(() => requestAnimationFrame(() => { window.vantrelPainted = %1; }));"_s
            .arg(load),
        QWebEngineScript::ApplicationWorld);
    m_paintPoll.start();
}

void EnginePage::checkPainted() {
    const quint64 load = m_measuring;
    if (load == 0 || m_sinceEnd.elapsed() > maxPaintWaitMs) {
        m_paintPoll.stop();
        measure(load);
        return;
    }
    m_page->runJavaScript(
        u"window.vantrelPainted === %1"_s.arg(load), QWebEngineScript::ApplicationWorld,
        [this, load](const QVariant& painted) {
            if (painted.toBool() && load == m_measuring && m_paintPoll.isActive()) {
                m_paintPoll.stop();
                QTimer::singleShot(displayLag, this, [this, load] { measure(load); });
            }
        });
}

void EnginePage::measure(quint64 load) {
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
    m_page->runJavaScript(figuresScript, QWebEngineScript::ApplicationWorld,
                          [this, load](const QVariant& answer) {
                              if (load == m_measuring) {
                                  m_tracker.measured(load, figuresOf(answer));
                              }
                          });
}

// The page is being left (the navigation that leaves it has not been made yet): the figures of
// a load that closed on it are read once more, for what it painted and shifted after its load
// event. Whatever the page does, the line goes out: with the figures of the load's end if these
// do not come in time.
void EnginePage::readFinal(quint64 load) {
    QTimer::singleShot(maxPaintWaitMs, this, [this, load] { m_tracker.finalMeasured(load, {}); });
    if (!m_page) {
        return;
    }
    m_page->runJavaScript(
        figuresScript, QWebEngineScript::ApplicationWorld,
        [this, load](const QVariant& answer) { m_tracker.finalMeasured(load, figuresOf(answer)); });
}
