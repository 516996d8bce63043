#pragma once

#include "browser.h"
#include "loadtracker.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

class QuietPage;
class UserCookies;
class QWebEnginePage;
class QWebEngineProfile;

// A browser page on Qt WebEngine (Chromium), with or without a view to show it. Each page has
// a profile of its own, off the record: nothing is kept on disk, and no cache, cookie or
// storage is shared with another page. Without the cache, a view after one that left what a
// first visit has not (a service worker, credentials the address gave) is made in a page of a
// fresh profile, which keeps the user's cookies. Its loads are followed by a LoadTracker,
// which the engine's events feed.
//
// A renderer that runs a page's endless script answers nothing, and every later page of the
// same site waits for it for ever. While the page is in use the renderer is asked a trivial
// question twice a second; one that has left a question unanswered for half a second when the
// next navigation comes is ended, and the navigation made in a fresh one. A navigation whose
// renderer has neither answered nor let the new page through within two seconds is made again
// the same way. The load keeps its start: the time its renderer cost is part of it.
class EnginePage final : public Browser {
    Q_OBJECT
public:
    explicit EnginePage(QObject* parent = nullptr);
    ~EnginePage() override;

    void Navigate(const QString& address) override;
    Outcome<QString> LocationName() const override;
    Outcome<QString> LocationURL() const override;
    bool Busy() const override;
    void setCacheEnabled(bool enabled) override;
    void endRun() override;
    void flushLines() override;

    // The engine's page, made when first asked for: making it starts the engine.
    QWebEnginePage* page();
    // With pictures wanted (a view shows the page), a load closes only once its page has
    // reached the view, so that a picture taken then shows it and not the page before.
    void setPicturesWanted(bool wanted) { m_picturesWanted = wanted; }
    // With painting wanted (a view paints the page, shown or not), a load closes once its
    // page has painted a frame, so that what it painted is measured.
    void setPaintWanted(bool wanted) { m_paintWanted = wanted; }
    LoadTracker& tracker() { return m_tracker; }

    // The engine refuses to start as root with its sandbox on, and needs some switches of its
    // own: call before the application object exists. `pictures`: pictures of pages will be
    // taken (the window, or a run that saves snapshots).
    static void prepareEnvironment(bool pictures = true);

signals:
    // An engine page was made, at the first navigation or in place of the old one (the cache
    // was switched): a view shows it.
    void pageMade(QWebEnginePage* page);

private:
    void makePage();
    void noteCredentials(const QUrl& url);
    void askForWorkers();
    void load(const QUrl& url);
    void onLoadingChanged(const class QWebEngineLoadingInfo& info);
    void onDownload(class QWebEngineDownloadRequest* download);
    void endWithoutDocument(const QUrl& url);
    void onRendererGone(int status, int exitCode);
    // The renderer's health.
    void ask();
    bool rendererHung() const;
    void restartRenderer();
    // Once the engine has ended a load: its picture, then its figures.
    void onLoadEnded(quint64 load, bool serversDocument);
    void checkPainted();
    void measure(quint64 load);
    void readFinal(quint64 load);

    QuietPage* m_page = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    bool m_cacheEnabled = false;
    bool m_pageCacheEnabled = false;
    UserCookies* m_cookies; // kept from profile to profile
    // The view shown may have left what a first visit has not: credentials, a service worker.
    bool m_viewLeftState = false;
    bool m_picturesWanted = false;
    bool m_paintWanted = false;
    LoadTracker m_tracker;
    bool m_engineLoading = false; // between the engine's start and end of a load
    bool m_documentShown = false; // the page has committed a document
    QTimer m_startWait;           // for a navigation that starts no network load
    quint64 m_stopped = 0;        // a load the engine stopped without a document, until it closes
    QUrl m_download;              // a download the engine named before its navigation stopped
    QString m_downloadType;

    QElapsedTimer m_clock;
    QTimer m_asking;       // asks the renderer while the page is in use
    qint64 m_askedAt = -1; // the unanswered question, if any
    quint64 m_question = 0;
    qint64 m_lastClose = -1;
    QTimer m_rendererWait;     // after a navigation, for the renderer to let it through
    bool m_restarting = false; // a renderer was ended for the load under way
    bool m_dropEvents = false; // the ended renderer's last words, until the load is made again

    // Between the end of a load and its close.
    quint64 m_measuring = 0;
    bool m_serversDocument = false;
    QTimer m_paintPoll;
    QElapsedTimer m_sinceEnd;
};
