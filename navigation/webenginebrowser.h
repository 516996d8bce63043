#pragma once

#include "browsercontrol.h"

class QWebEngineView;
class QWebEngineLoadingInfo;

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
    void onLoadingChanged(const QWebEngineLoadingInfo& info);

    QWebEngineView* m_view = nullptr;
    bool m_busy = false;
    bool m_navigating = false; // a load() was made whose commit has not been reported yet
};
