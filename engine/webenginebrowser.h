#pragma once

#include "browsercontrol.h"

class EnginePage;
class QWebEngineView;

// The window's browser control on Qt WebEngine: a view showing an engine page of its own.
class WebEngineBrowser final : public BrowserControl {
    Q_OBJECT
public:
    explicit WebEngineBrowser(QWidget* parent = nullptr);
    ~WebEngineBrowser() override;

    EnginePage& page() const { return *m_page; }
    QWebEngineView* view() const { return m_view; }

private:
    void showPage(class QWebEnginePage* page);

    EnginePage* m_page;
    QWebEngineView* m_view = nullptr;
};
