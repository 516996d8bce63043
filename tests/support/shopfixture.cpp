/*
 * A small shop on a loopback HTTP server for the end-to-end tests: a sign-in form, an account
 * page, search, item pages whose button adds to the cart with fetch, the cart, and a slow page.
 * onConnection gathers each request until its head and Content-Length body have arrived, then
 * answer builds the whole reply and records the request, the user of its session and each sign-in.
 * Each session is a cookie naming an index into m_carts, and each cart holds its user and items.
 * Every reply is sent after the delay answer asks for, and then the connection closes.
 */
#include "shopfixture.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

QByteArray response(const QByteArray& status, const QByteArray& body,
                    const QByteArray& extraHeaders = {}) {
    // Each extra header must end with CR LF, since the blank line that ends the head follows
    // straight after.
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" +
           body;
}

QByteArray page(const QByteArray& title, const QByteArray& body) {
    // Title and body go in as given, so callers escape plain text themselves.
    return "<!DOCTYPE html><html><head><title>" + title +
           "</title><style>body{font:16px sans-serif;margin:20px} input,button{font:16px "
           "sans-serif;width:200px;height:28px;display:block;margin:6px 0}</style></head><body>" +
           body + "</body></html>";
}

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Item ids, as they appear in /item/ID and in carts, mapped to their display names.
const QHash<QString, QString> items = {{u"lamp"_s, u"Desk lamp"_s},
                                       {u"chair"_s, u"Office chair"_s}};

} // namespace

ShopFixture::ShopFixture(QObject* parent, quint16 port) : QObject(parent) {
    // A failure to listen is not reported here; base() then shows whatever port the server
    // reports.
    m_server.listen(QHostAddress::LocalHost, port);
    connect(&m_server, &QTcpServer::newConnection, this, &ShopFixture::onConnection);
}

QString ShopFixture::base() const {
    return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort());
}

int ShopFixture::count(const QString& methodAndPath) const {
    // Matches the whole recorded "METHOD target", query included: "GET /cart" does not count "GET
    // /cart?x=1".
    return static_cast<int>(std::count(m_requests.begin(), m_requests.end(), methodAndPath));
}

void ShopFixture::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // One buffer per connection, kept alive by the lambda that fills it.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            if (headEnd < 0) {
                return;
            }
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            QHash<QByteArray, QByteArray> headers;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) {
                    headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
                }
            }
            const qsizetype length = headers.value("content-length").toLongLong();
            // With no Content-Length the length is 0, so a GET is complete once its head is. With
            // the head ending at 100 and a length of 12, 116 bytes are needed.
            if (buffer->size() < headEnd + 4 + length) {
                return; // the body is still on its way
            }
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            const QByteArray body = buffer->mid(headEnd + 4, length);
            // Cleared so a later request on this socket starts afresh; bytes beyond the body are
            // dropped.
            buffer->clear();
            int delayMs = 0;
            const QByteArray bytes = answer(first.value(0), QString::fromLatin1(first.value(1)),
                                            headers, body, &delayMs);
            // The socket is the timer's context, so a socket deleted before the delay ends gets no
            // reply.
            QTimer::singleShot(delayMs, socket, [socket, bytes] {
                socket->write(bytes);
                socket->disconnectFromHost();
            });
        });
    }
}

QByteArray ShopFixture::answer(const QByteArray& method, const QString& target,
                               const QHash<QByteArray, QByteArray>& headers, const QByteArray& body,
                               int* delayMs) {
    // Recorded before anything else, so unknown paths count too.
    m_requests.append(QString::fromLatin1(method) + u' ' + target);
    const QUrl url(target);
    const QString path = url.path();
    const QUrlQuery query(url);
    // The session the request's cookie names, if any.
    int session = -1;
    // The text after "session=" is looked up in m_sessions; an unknown value gives -1, and with
    // several session cookies the last one wins.
    for (const QByteArray& cookie : headers.value("cookie").split(';')) {
        const QByteArray pair = cookie.trimmed();
        if (pair.startsWith("session=")) {
            session = m_sessions.value(QString::fromLatin1(pair.mid(8)), -1);
        }
    }
    // m_requestUsers stays parallel to m_requests, empty for requests with no session.
    m_requestUsers.append(session >= 0 ? m_carts[session].user : QString());
    if (method == "GET" && path == u"/signin"_s) {
        return response("200 OK", page("Sign in", R"(<form method="post" action="/signin">
<label for="user">User name</label><input id="user" name="user">
<label for="password">Password</label><input id="password" name="password" type="password">
<button type="submit">Sign in</button></form>)"));
    }
    if (method == "POST" && path == u"/signin"_s) {
        // A form body writes spaces as '+', which QUrlQuery leaves alone, so they are replaced
        // before decoding; a real '+' arrives as %2B. "user=a+b&password=p%21" gives "a b" and
        // "p!".
        const QUrlQuery form(QString::fromUtf8(body).replace(u'+', u' '));
        SignIn signIn{form.queryItemValue(u"user"_s, QUrl::FullyDecoded),
                      form.queryItemValue(u"password"_s, QUrl::FullyDecoded), false};
        signIn.accepted =
            users.contains(signIn.user) && users.value(signIn.user) == signIn.password;
        m_signIns.append(signIn);
        // The request's user becomes the name tried, even when it is refused.
        m_requestUsers.last() = signIn.user;
        if (!signIn.accepted) {
            return response("401 Unauthorized", page("Not signed in", "Wrong name or password"));
        }
        // Every accepted sign-in opens a new cart: the first gets cookie "s1" and index 0, and
        // earlier carts stay under their own cookies.
        const QString cookie = u"s%1"_s.arg(m_carts.size() + 1);
        m_sessions.insert(cookie, static_cast<int>(m_carts.size()));
        m_carts.append({signIn.user, {}});
        return response("303 See Other", {},
                        "Location: /account\r\nSet-Cookie: session=" + cookie.toLatin1() +
                            "; Path=/; HttpOnly\r\n");
    }
    if (method == "GET" && path == u"/account"_s) {
        if (session < 0) {
            return response("302 Found", {}, "Location: /signin\r\n");
        }
        return response("200 OK",
                        page("Account", "<p>Signed in as " + escaped(m_carts[session].user) +
                                            R"(</p><form action="/search">
<input id="q" name="q" aria-label="Search"></form>)"));
    }
    if (method == "GET" && path == u"/search"_s) {
        const QString words = query.queryItemValue(u"q"_s, QUrl::FullyDecoded).toLower();
        QByteArray list;
        for (auto it = items.cbegin(); it != items.cend(); ++it) {
            // Case-insensitive substring match: "lamp" finds "Desk lamp"; an empty search lists
            // nothing.
            if (!words.isEmpty() && it.value().toLower().contains(words)) {
                list += "<li><a href=\"/item/" + it.key().toUtf8() + "\">" + escaped(it.value()) +
                        "</a></li>";
            }
        }
        return response("200 OK", page("Search", "<ul>" + list + "</ul>"));
    }
    // Unknown item ids fall through to the 404 at the end.
    if (method == "GET" && path.startsWith(u"/item/"_s) && items.contains(path.mid(6))) {
        const QByteArray id = path.mid(6).toUtf8();
        return response("200 OK", page(escaped(items.value(path.mid(6))),
                                       "<h1>" + escaped(items.value(path.mid(6))) +
                                           R"(</h1><button id="add">Add to cart</button><script>
document.getElementById('add').addEventListener('click', () =>
  fetch('/cart/add', {method: 'POST', body: 'item=)" +
                                           id + R"('}).then(r => { if (r.ok) {
    const p = document.createElement('p'); p.id = 'added'; p.textContent = 'Added';
    document.body.append(p); } }));
</script>)"));
    }
    if (method == "POST" && path == u"/cart/add"_s) {
        if (session < 0) {
            return response("401 Unauthorized", "no session");
        }
        // The body is "item=ID", sent by the item page's script.
        const QUrlQuery form(QString::fromUtf8(body));
        m_carts[session].items.append(form.queryItemValue(u"item"_s));
        return response("200 OK", "ok");
    }
    if (method == "GET" && path == u"/cart"_s) {
        QByteArray list;
        // With no session the cart answers 200 with an empty list, not a redirect.
        if (session >= 0) {
            for (const QString& item : m_carts[session].items) {
                list += "<li class=\"cart-item\">" + escaped(items.value(item)) + "</li>";
            }
        }
        return response("200 OK", page("Cart", "<ul>" + list + "</ul>"));
    }
    if (method == "GET" && path == u"/slow"_s) {
        *delayMs = query.queryItemValue(u"ms"_s).toInt();
        return response("200 OK", page("Slow", "<p>Slow</p>"));
    }
    // Known paths asked with another method end here too, e.g. POST /account.
    return response("404 Not Found", page("Not found", "Not found"));
}
