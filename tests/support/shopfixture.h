#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// A small shop on 127.0.0.1 for the journeys' end-to-end tests, on a port of its own:
//   GET  /signin            a sign-in form: "User name", "Password", "Sign in"
//   POST /signin            signs the user in when the password is the user's (see users),
//                           with a session cookie of its own, and sends it to /account; 401
//                           otherwise
//   GET  /account           "Signed in as NAME" and a search box (#q); /signin without a session
//   GET  /search?q=WORDS    the items whose name holds the words, each a link
//   GET  /item/ID           the item, with "Add to cart", which posts with fetch() and then
//                           shows #added
//   POST /cart/add          puts item=ID in the session's cart
//   GET  /cart              the session's cart, one .cart-item each
//   GET  /slow?ms=MS        a page answered after MS
// Anything else is 404. It keeps every request, the sign-ins and each session's cart.
class ShopFixture : public QObject {
    Q_OBJECT
public:
    // On a port the system chooses, or on `port` (bench_shop's); listening() says whether it
    // could.
    explicit ShopFixture(QObject* parent = nullptr, quint16 port = 0);

    bool listening() const { return m_server.isListening(); }
    QString base() const;

    // The accounts: user name to password.
    QHash<QString, QString> users;

    struct SignIn {
        QString user;
        QString password;
        bool accepted = false;
    };
    const QList<SignIn>& signIns() const { return m_signIns; }
    // Each session (in the order they were made), its user and its cart.
    struct Cart {
        QString user;
        QStringList items;
    };
    const QList<Cart>& carts() const { return m_carts; }
    // "METHOD /path?query" of every request, in order.
    const QStringList& requests() const { return m_requests; }
    // Whose each request was, beside requests(): the user of the session its cookie names, the
    // user a sign-in names, or empty.
    const QStringList& requestUsers() const { return m_requestUsers; }
    int count(const QString& methodAndPath) const;

private:
    void onConnection();
    QByteArray answer(const QByteArray& method, const QString& target,
                      const QHash<QByteArray, QByteArray>& headers, const QByteArray& body,
                      int* delayMs);

    QTcpServer m_server;
    QList<SignIn> m_signIns;
    QList<Cart> m_carts;
    QHash<QString, int> m_sessions; // cookie to its cart
    QStringList m_requests;
    QStringList m_requestUsers;
};
