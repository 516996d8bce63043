#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>

// The cookies of one user's views, which go from profile to profile: the profile of the view
// shown is followed (each cookie it sets or drops), and a profile made for a later view is
// given those the user holds.
class UserCookies final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Gives `profile` every cookie the user holds.
    void give(QWebEngineProfile* profile) const;
    // `profile` is the one of the view shown now.
    void follow(QWebEngineProfile* profile);
    // The user starts again as a first-time visitor: no cookie is given to the next profile.
    void forget() { m_cookies.clear(); }

private:
    void added(const QNetworkCookie& cookie);
    void removed(const QNetworkCookie& cookie);

    QList<QNetworkCookie> m_cookies;
    QPointer<QWebEngineProfile> m_followed;
};
