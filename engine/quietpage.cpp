#include "quietpage.h"

#include <QAuthenticator>

QuietPage::QuietPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent) {
    connect(this, &QWebEnginePage::authenticationRequired, this, &QuietPage::answer);
}

void QuietPage::expect(const QUrl& address) {
    m_user = address.userName();
    m_password = address.password();
    m_credentialsGiven = false;
}

void QuietPage::javaScriptAlert(const QUrl&, const QString&) {}

bool QuietPage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool QuietPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void QuietPage::answer(const QUrl&, QAuthenticator* authenticator) {
    if (!m_credentialsGiven && !m_user.isEmpty()) {
        m_credentialsGiven = true;
        authenticator->setUser(m_user);
        authenticator->setPassword(m_password);
        return;
    }
    *authenticator = QAuthenticator(); // a null authenticator cancels the request
}
