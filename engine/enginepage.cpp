#include "enginepage.h"

#include "figurereader.h"
#include "navigationaddress.h"
#include "pagescripts.h"
#include "quietpage.h"
#include "rendererwatchdog.h"
#include "sandboxcheck.h"
#include "usercookies.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(engineLog, "vantrel.engine", QtWarningMsg)

namespace {
// From the question for a site's service workers to the answer.
constexpr auto workersAnswerWithin = 100ms;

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
} // namespace

EnginePage::EnginePage(QObject* parent)
    : Browser(parent), m_cookies(new UserCookies(this)),
      m_watchdog(new RendererWatchdog(tracker(), this)),
      m_reader(new FigureReader(tracker(), this)) {
    LoadTracker& loads = tracker();
    connect(&loads, &LoadTracker::navigationCommitted, this, [this] {
        m_watchdog->setDocumentShown(true);
        emit NavigateComplete2();
    });
    connect(&loads, &LoadTracker::loadEnded, this, [this] {
        m_watchdog->navigationDone();
        m_startWait.stop();
    });
    connect(&loads, &LoadTracker::closed, this, &EnginePage::onClosed);

    // Every network load reports its start at once, before any answer from the server.
    m_startWait.setSingleShot(true);
    m_startWait.setInterval(1s);
    connect(&m_startWait, &QTimer::timeout, &loads, &LoadTracker::nothingStarted);
    connect(m_watchdog, &RendererWatchdog::restarting, &m_startWait, &QTimer::stop);
}

EnginePage::~EnginePage() {
    // The page goes before its profile.
    delete m_page;
    delete m_profile;
}

void EnginePage::setPicturesWanted(bool wanted) {
    m_reader->setPicturesWanted(wanted);
}

void EnginePage::setPaintWanted(bool wanted) {
    m_reader->setPaintWanted(wanted);
}

// A load has closed: what waited for it stops, and the page is asked whether it left a
// service worker.
void EnginePage::onClosed() {
    m_reader->loadClosed();
    m_download.clear();
    m_watchdog->loadClosed();
    m_startWait.stop();
    askForWorkers();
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
    observer.setSourceCode(pagescripts::observer());
    m_profile->scripts()->insert(observer);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this, &EnginePage::onDownload);
    m_cookies->give(m_profile);
    m_cookies->follow(m_profile);
    m_pageCacheEnabled = m_cacheEnabled;
    m_viewLeftState = false;
    m_page = new QuietPage(m_profile, this);
    m_engineLoading = false;
    m_watchdog->setPage(m_page);
    m_reader->setPage(m_page);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &EnginePage::onLoadingChanged);
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        qCDebug(engineLog) << "url changed" << url << (m_dropEvents ? "(dropped)" : "");
        if (m_dropEvents) {
            return;
        }
        m_watchdog->letThrough();
        tracker().committed(url);
    });
    connect(m_page, &QuietPage::mainFrameNavigation, this,
            [this](const QUrl& url, QWebEnginePage::NavigationType type) {
                qCDebug(engineLog) << "navigation" << url << type;
                noteCredentials(url);
                if (!m_dropEvents) {
                    tracker().requested(url, requestOf(type));
                }
            });
    // The first renderer's sandbox is looked at once it is there (the engine does not always
    // tell of its first renderer's id: its first load's end does).
    const auto checkSandbox = [this] {
        if (const auto line = sandboxcheck::firstRenderer(m_page->renderProcessPid())) {
            emit notice(*line);
        }
    };
    connect(m_page, &QWebEnginePage::renderProcessPidChanged, this, checkSandbox);
    connect(m_page, &QWebEnginePage::loadFinished, this, checkSandbox);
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
        return m_page && !m_cacheEnabled && m_watchdog->documentShown() && !tracker().busy();
    };
    QTimer::singleShot(0, this, [this, idle] {
        if (!idle()) {
            return;
        }
        // Counts the service workers of the document's site, into the program's own world.
        m_page->runJavaScript(pagescripts::countWorkers(), QWebEngineScript::ApplicationWorld);
        QPointer<QuietPage> page = m_page;
        QTimer::singleShot(workersAnswerWithin, this, [this, idle, page] {
            if (page != m_page || !idle()) {
                return;
            }
            m_page->runJavaScript(pagescripts::workersCounted(), QWebEngineScript::ApplicationWorld,
                                  [this, page](const QVariant& workers) {
                                      if (page == m_page && pagescripts::workersOf(workers) > 0) {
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
        tracker().endRun(); // nothing of the old page's is heard once it is replaced
        makePage();
    } else if (m_freshVisit && !m_cacheEnabled) {
        // A journey starts again as a first-time visitor: nothing of the user's visits before.
        m_cookies->forget();
        if (m_page) {
            makePage();
        }
    } else if (m_page && m_viewLeftState && !m_cacheEnabled) {
        // The last view left what a first visit has not: this one is made in a page of a
        // fresh profile, with the user's cookies. The open load closes as the step's when
        // the new one is asked for.
        makePage();
    }
    m_freshVisit = false;
    page();
    noteCredentials(*url);
    const bool hung = m_watchdog->hung();
    qCDebug(engineLog) << "navigate" << *url << (hung ? "(renderer hung)" : "");
    tracker().asked(*url);
    if (tracker().over()) {
        return; // closing the load before it ended the run: this step loads nothing
    }
    m_watchdog->inUse();
    if (hung) {
        m_watchdog->restart();
        return;
    }
    load(*url);
}

void EnginePage::load(const QUrl& url) {
    // The renderer of the page shown is asked before the navigation leaves it.
    m_watchdog->watchNavigation();
    // While the engine still has a load open, the one that replaces it reports no start.
    const bool engineIdle = !m_engineLoading;
    m_page->load(url);
    if (engineIdle && tracker().awaitingStart()) {
        m_startWait.start();
    }
}

void EnginePage::onRendererGone(int status, int exitCode) {
    const bool restarted = m_watchdog->restarted();
    qCDebug(engineLog) << "renderer gone" << status << exitCode << (restarted ? "(restart)" : "");
    m_engineLoading = false;
    if (restarted) {
        // Ended by the program for the load under way: that load is made again in a fresh
        // renderer; what the engine says of the ended one until then is not heard.
        m_dropEvents = true;
        const quint64 load = tracker().load();
        const QUrl address = tracker().address();
        QTimer::singleShot(0, this, [this, load, address] {
            m_dropEvents = false;
            if (load != 0 && tracker().load() == load && !tracker().committedYet()) {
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
    tracker().rendererGone(why);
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
    m_watchdog->heard(); // the engine heard from the page: it lives
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_engineLoading = true;
        m_startWait.stop();
        tracker().started(info.url());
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
    tracker().ended(end);
}

// The engine stops a navigation that brings no document (the page shown stays): the server
// answered without one (204 No Content, 205, a 304 to a request that asked for none), or with
// something the engine takes for a download (an attachment, a type it does not show), which it
// names a moment after the stop. The open load ends at the stop, and closes once that moment
// has passed. (A load that another replaced was closed when it was replaced: its stop, if the
// engine gives one, is not the open load's.)
void EnginePage::endWithoutDocument(const QUrl& url) {
    LoadTracker& loads = tracker();
    if (loads.phase() == LoadTracker::Phase::ended) {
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
    const quint64 load = loads.load();
    m_reader->stoppedWithoutDocument(load);
    loads.ended(end);
    if (loads.load() != load || loads.phase() != LoadTracker::Phase::ended) {
        m_reader->stoppedWithoutDocument(0); // the stop was not the open load's
        return;
    }
    if (!m_download.isEmpty()) {
        loads.becameDownload(m_download, m_downloadType);
        m_download.clear();
    }
}

// Nothing is ever saved: a download is cancelled as the engine offers it. Where it is what the
// open load's navigation became, that load is no page.
void EnginePage::onDownload(QWebEngineDownloadRequest* download) {
    qCDebug(engineLog) << "download" << download->url() << download->mimeType();
    download->cancel();
    if (m_reader->stopped() != 0 && m_reader->stopped() == m_reader->measuring()) {
        tracker().becameDownload(download->url(), download->mimeType());
    } else {
        m_download = download->url(); // named before the stop
        m_downloadType = download->mimeType();
    }
}

// The load under way is cut off (its user left the run), and the engine stops it: nothing of
// it goes on, a redirect it would follow included.
void EnginePage::cutOff(QLatin1StringView why) {
    Browser::cutOff(why);
    if (m_page) {
        m_page->triggerAction(QWebEnginePage::Stop);
    }
}

void EnginePage::endRun() {
    tracker().endForGood();
    if (m_page) {
        m_page->refuseNavigations(); // a page's own navigation under way then is not made
    }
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
