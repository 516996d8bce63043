#pragma once

#include "browsercontrol.h"

#include <QElapsedTimer>
#include <QTimer>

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

    QWebEngineView* view() const { return m_view; }

    // The engine refuses to start as root with its sandbox on: call before the application
    // object exists.
    static void prepareEnvironment();

private:
    void onLoadStarted();
    void awaitPaint();
    void checkPainted();
    void finishLoad();

    QWebEngineView* m_view = nullptr;
    bool m_busy = false;
    // Between the end of a load and the moment its page has reached the window.
    bool m_awaitingPaint = false;
    quint64 m_loadNumber = 0;
    QTimer m_paintPoll;
    QElapsedTimer m_sinceLoadEnd;
    bool m_navigating = false; // a load() was made whose commit has not been reported yet
};
