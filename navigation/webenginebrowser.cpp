#include "webenginebrowser.h"

#include <QCoreApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

using namespace Qt::StringLiterals;

WebEngineBrowser::WebEngineBrowser(QWidget* parent) : BrowserControl(parent) {
    m_view = new QWebEngineView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    // The main frame's navigation has committed once the view announces the new address;
    // load() (unlike setUrl()) announces it only then.
    connect(m_view, &QWebEngineView::urlChanged, this, [this] {
        if (m_navigating || m_busy) {
            m_navigating = false;
            emit NavigateComplete2();
        }
    });
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            &WebEngineBrowser::onLoadingChanged);
}

void WebEngineBrowser::prepareEnvironment() {
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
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
    m_busy = true;
    m_navigating = true;
    m_view->load(url);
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

void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        m_busy = true;
        return;
    }
    // Succeeded, failed (a closed port, an unknown host, also a 404) or stopped: it has ended.
    m_busy = false;
    emit DownloadComplete();
}
