#include "quietpage.h"

#include <QAuthenticator>

QuietPage::QuietPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    // A null authenticator cancels the request: the server's refusal is shown.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
            });
}

bool QuietPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (isMainFrame) {
        emit mainFrameNavigation(url, type);
        return !m_refusing; // (the run may have ended as the navigation was announced)
    }
    return true;
}

void QuietPage::javaScriptAlert(const QUrl&, const QString&) {}

bool QuietPage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool QuietPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

// A page's console is its own business.
void QuietPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                         const QString&) {}
