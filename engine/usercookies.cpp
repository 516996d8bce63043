#include "usercookies.h"

#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;

namespace {
// Sets a cookie as the engine reported it. A cookie of its host alone (not of the host's
// subdomains: no leading dot) is set for that host.
void set(QWebEngineCookieStore* store, const QNetworkCookie& cookie) {
    if (cookie.domain().startsWith(u'.')) {
        store->setCookie(cookie);
        return;
    }
    QNetworkCookie hostOnly = cookie;
    hostOnly.setDomain(QString());
    QUrl origin;
    origin.setScheme(cookie.isSecure() ? u"https"_s : u"http"_s);
    origin.setHost(cookie.domain());
    origin.setPath(cookie.path().isEmpty() ? u"/"_s : cookie.path());
    store->setCookie(hostOnly, origin);
}
} // namespace

void UserCookies::give(QWebEngineProfile* profile) const {
    for (const QNetworkCookie& cookie : m_cookies) {
        set(profile->cookieStore(), cookie);
    }
}

void UserCookies::follow(QWebEngineProfile* profile) {
    if (m_followed) {
        m_followed->cookieStore()->disconnect(this);
    }
    m_followed = profile;
    QWebEngineCookieStore* store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &UserCookies::added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &UserCookies::removed);
}

void UserCookies::added(const QNetworkCookie& cookie) {
    m_cookies.removeIf(
        [&cookie](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
    m_cookies.append(cookie);
}

void UserCookies::removed(const QNetworkCookie& cookie) {
    m_cookies.removeIf(
        [&cookie](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
}
