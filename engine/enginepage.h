#pragma once

#include "browser.h"

#include <QTimer>
#include <QUrl>

class FigureReader;
class QuietPage;
class RendererWatchdog;
class UserCookies;
class QWebEngineDownloadRequest;
class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineProfile;

// A browser page on Qt WebEngine (Chromium), with or without a view to show it: it tells its
// load tracker what the engine does. Each page has a profile of its own, off the record:
// nothing is kept on disk, and no cache, cookie or storage is shared with another page.
// Without the cache, a view after one that left what a first visit has not (a service worker,
// credentials the address gave) is made in a page of a fresh profile, which keeps the user's
// cookies.
//
// Beside it work a watchdog of its renderer (a script that holds the renderer ends it, and the
// load under way is made again in a fresh one, keeping its start: the time its renderer cost
// is part of it) and the reader of its figures.
class EnginePage final : public Browser {
    Q_OBJECT
public:
    explicit EnginePage(QObject* parent = nullptr);
    ~EnginePage() override;

    void Navigate(const QString& address) override;
    Outcome<QString> LocationName() const override;
    Outcome<QString> LocationURL() const override;
    void setCacheEnabled(bool enabled) override;
    void endRun() override;
    void cutOff(QLatin1StringView why) override;
    PageDriver* driver() override { return m_driver; }
    // What drives journeys in this page (a view's input); none: journeys cannot run.
    void setDriver(PageDriver* driver) { m_driver = driver; }
    // The next navigation is a first visit: a page of a fresh profile without the user's
    // cookies (with the cache on, the one profile stays).
    void freshVisit() { m_freshVisit = true; }

    // The engine's page, made when first asked for: making it starts the engine.
    QWebEnginePage* page();
    // A view shows the page: a load closes only once its page has reached the view, so that a
    // picture taken then shows it and not the page before.
    void setPicturesWanted(bool wanted);
    // A view paints the page, shown or not: a load closes once its page has painted a frame,
    // so that what it painted is measured.
    void setPaintWanted(bool wanted);

signals:
    // An engine page was made, at the first navigation or in place of the old one (the cache
    // was switched): a view shows it.
    void pageMade(QWebEnginePage* page);

private:
    void makePage();
    void noteCredentials(const QUrl& url);
    void askForWorkers();
    void load(const QUrl& url);
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void onDownload(QWebEngineDownloadRequest* download);
    void endWithoutDocument(const QUrl& url);
    void onRendererGone(int status, int exitCode);
    void onClosed();

    QuietPage* m_page = nullptr;
    QWebEngineProfile* m_profile = nullptr;
    bool m_cacheEnabled = false;
    bool m_pageCacheEnabled = false;
    UserCookies* m_cookies; // kept from profile to profile
    // The view shown may have left what a first visit has not: credentials, a service worker.
    bool m_viewLeftState = false;
    RendererWatchdog* m_watchdog;
    FigureReader* m_reader;
    bool m_engineLoading = false; // between the engine's start and end of a load
    QTimer m_startWait;           // for a navigation that starts no network load
    QUrl m_download;              // a download the engine named before its navigation stopped
    QString m_downloadType;
    bool m_dropEvents = false; // an ended renderer's last words, until the load is made again
    PageDriver* m_driver = nullptr;
    bool m_freshVisit = false;
};
