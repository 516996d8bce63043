#pragma once

#include <QUrl>
#include <QWebEnginePage>

class QAuthenticator;

// The page of an unattended load test. A page's alert(), confirm() and prompt() are answered
// at once without a dialog (confirm and prompt as cancelled), since no one is there to answer
// them, and its popups are not opened. Credentials are never typed in: the engine itself sends
// those of the address (http://user:pass@host/) once, and a server that asks again is refused,
// so that its own answer to a visitor without them is shown.
class QuietPage final : public QWebEnginePage {
    Q_OBJECT
public:
    QuietPage(QWebEngineProfile* profile, QObject* parent);
    // The run has ended: the main frame goes nowhere else, the navigation being announced
    // included.
    void refuseNavigations() { m_refusing = true; }

signals:
    // The main frame is about to navigate to another document.
    void mainFrameNavigation(const QUrl& url, QWebEnginePage::NavigationType type);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& origin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& message, const QString& fallback,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;

private:
    bool m_refusing = false;
};
