#pragma once

#include "browsercontrol.h"
#include "cpuload.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

class QuietPage;
class QWebEngineView;

// The browser control on Qt WebEngine (Chromium).
class WebEngineBrowser final : public BrowserControl {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    Outcome<QString> LocationName() const override;
    Outcome<QString> LocationURL() const override;
    bool Busy() const override;
    LoadReport lastLoad() const override { return m_last; }
    void setCacheEnabled(bool enabled) override;

    QWebEngineView* view() const { return m_view; }

    // The engine refuses to start as root with its sandbox on: call before the application
    // object exists.
    static void prepareEnvironment();

private:
    QuietPage* page();
    void onLoadStarted();
    void onUrlChanged();
    void endWithoutLoad();
    void checkRenderer();
    void restartRenderer();
    void awaitPaint(bool ok);
    void checkPainted();
    void finishLoad();
    void onLoadingChanged(const class QWebEngineLoadingInfo& info);
    void beginRecord(const QString& address);
    LoadReport closeRecord(const LoadReport& report) const;

    QWebEngineView* m_view = nullptr;
    bool m_busy = false;
    // Between the end of a load and the moment its page has reached the window.
    bool m_awaitingPaint = false;
    quint64 m_loadNumber = 0;
    QTimer m_paintPoll;
    QElapsedTimer m_sinceLoadEnd;
    bool m_navigating = false; // a load() was made whose commit has not been reported yet

    QuietPage* m_page = nullptr;     // made at the first navigation: making it starts the engine
    bool m_pageCacheEnabled = false; // the cache of the page's profile
    QUrl m_address;                  // what the last Navigate loads
    // A navigation that starts no network load (a step to a fragment of the page shown, a
    // javascript: address, one the engine refuses) reports no start and no end: it is ended
    // when it commits within the page, or when no start has come after a while.
    bool m_awaitingStart = false;
    bool m_engineLoading = false; // between the engine's start and end of a load
    QTimer m_startWait;
    // A renderer that runs a page's endless script answers nothing, and every later page of
    // the same site waits for it for ever. When a navigation starts, the renderer is asked a
    // trivial question; one that has not answered, nor let the new page through, in time is
    // ended, and the navigation made again in a fresh one.
    QTimer m_rendererWait;
    quint64 m_rendererQuestion = 0;
    bool m_restarting = false;

    // The record of the load under way, and of the one that ended last.
    LoadReport m_current;
    LoadReport m_last;
    QUrl m_currentUrl; // the end the engine reports for another address is not this load's
    QElapsedTimer m_sinceStart;
    std::optional<CpuLoad::Sample> m_cpuAtStart;
    bool m_cacheEnabled = false;
};
