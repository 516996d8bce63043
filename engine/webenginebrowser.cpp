#include "webenginebrowser.h"

#include "enginepage.h"
#include "viewdriver.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : BrowserControl(*new EnginePage, parent), m_page(static_cast<EnginePage*>(&browser())) {
    m_page->setParent(this);
    m_page->setPicturesWanted(true);
    m_page->setPaintWanted(true);
    m_view = new QWebEngineView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    m_page->setDriver(new ViewDriver(*m_page, *m_view)); // journeys' input goes through the view
    // The engine starts with the first navigation: a page made now would start it before the
    // window is shown, which costs start-up time.
    connect(m_page, &EnginePage::pageMade, this, &WebEngineBrowser::showPage);
}

WebEngineBrowser::~WebEngineBrowser() {
    // The view goes before the page it shows.
    delete m_view;
    m_view = nullptr;
}

void WebEngineBrowser::showPage(QWebEnginePage* page) {
    m_view->setPage(page);
}
