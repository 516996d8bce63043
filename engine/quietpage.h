#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;

// The page of an unattended load test. A page's alert(), confirm() and prompt() are answered
// at once without a dialog (confirm and prompt as cancelled), since no one is there to answer
// them. A site's request for credentials is answered once with those in the address
// (http://user:pass@host/), and otherwise cancelled, so that the server's own answer to a
// visitor without them is shown after one request.
class QuietPage final : public QWebEnginePage {
    Q_OBJECT
public:
    QuietPage(QWebEngineProfile* profile, QObject* parent);

    // The address of the load about to start: its credentials, if any, may be given once.
    void expect(const QUrl& address);

protected:
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& fallback,
                          QString* result) override;

private:
    void answer(const QUrl& requestUrl, QAuthenticator* authenticator);

    QString m_user;
    QString m_password;
    bool m_credentialsGiven = false;
};
