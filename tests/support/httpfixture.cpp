/*
 * A local HTTP server for tests. It listens on a free loopback port and collects each connection's
 * bytes until the blank line that ends a request's head. It then records the target, arrival time
 * and head, and answers by path from a fixed set of pages. Most answers are written at once and
 * the connection is closed after them. Some wait on a timer, /silent never answers and /reset
 * drops the connection. The pages cover redirects, errors, delays, caching, scripts that loop, ask
 * or open windows, late paint and layout shifts, service workers, and the selector and journey
 * tests.
 */
#include "httpfixture.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// Puts together a whole reply: status line, type, a Content-Length taken from the body, the
// caching line, Connection: close, any extra headers, a blank line and the body. `extraHeaders`
// must end each of its lines with CRLF, because it goes straight before the closing blank line.
// `caching` must not end with CRLF, because one is added after it. For example, response("204 No
// Content", {}) carries Content-Length: 0 and no body.
QByteArray response(const QByteArray& status, const QByteArray& body,
                    const QByteArray& extraHeaders = {},
                    const QByteArray& caching = "Cache-Control: no-store",
                    const QByteArray& type = "text/html; charset=utf-8") {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n" +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + caching +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// disconnectFromHost lets Qt finish writing the pending bytes before it closes, so each connection
// carries exactly one reply, matching the Connection: close header.
void send(QTcpSocket* socket, const QByteArray& bytes) {
    socket->write(bytes);
    socket->disconnectFromHost();
}

// The pages of /sel/: elements for each kind of selector, shadow roots two deep, and frames
// two deep at a known place.
QByteArray selectorPage(const QString& path) {
    // Built once, on the first /sel/ request. The main page holds one hidden and one visible
    // "Save" button, labelled inputs, list items hidden in two different ways, an editable div, a
    // scrolling pane, a button 2000 px below, and an open shadow root nested in another. It also
    // holds a frame 600 px from the left whose own frame nests a third page.
    static const QHash<QString, QByteArray> pages = {
        {u"/sel/main"_s, R"html(<!DOCTYPE html><html><head><title>Selectors</title><style>
body{margin:0;font:16px sans-serif} #pane{width:200px;height:100px;overflow:auto}
#frame{position:absolute;left:600px;top:20px;width:300px;height:200px;border:5px solid #000;
padding:7px}</style></head><body>
<button style="display:none">Save</button><button id="save" class="primary">Save</button>
<a id="more" href="#more">Read more</a><h2 id="heading">Checkout</h2>
<button id="checkout">Checkout</button>
<label for="email">Email address</label> <input id="email" type="email" value="old@example.com">
<label>Your name <input id="name" value="Ada Lovelace"></label> <input id="search" type="search" placeholder="Search here">
<div id="close" role="button" aria-label="Close dialog">x</div>
<p id="offer">Some <b id="bold">special offer</b> today</p>
<ul id="list"><li class="item">One</li><li class="item" id="second">Two</li>
<li class="item" style="display:none">Three</li><li class="item" style="visibility:hidden">Four</li></ul>
<input class="field" value="x" data-k="a"><input class="field" value="y" data-k="a">
<input class="field" value="x" data-k="b">
<select id="size"><option value="s">Small</option><option value="m">Medium</option>
<option value="l">Large</option></select>
<div id="editor" contenteditable>Some words</div>
<div id="pane"><div style="height:1000px">A pane</div></div>
<div id="host"></div><iframe id="frame" src="/sel/frame"></iframe>
<div style="height:2000px"></div><button id="far">Far below</button><div style="height:500px"></div>
<script>
const outer = document.getElementById('host').attachShadow({mode: 'open'});
outer.innerHTML = '<span class="deep">In the first root</span><div id="inner"></div>';
outer.getElementById('inner').attachShadow({mode: 'open'}).innerHTML =
    '<button id="deep" class="deep">Deep inside</button>';
document.getElementById('size').addEventListener('input', () => {
  document.body.dataset.inputs = Number(document.body.dataset.inputs || 0) + 1; });
document.addEventListener('change', e => { document.body.dataset.changed = e.target.id; });
window.pageFlag = 7;
</script></body></html>)html"},
        {u"/sel/frame"_s, R"html(<!DOCTYPE html><html><head><style>body{margin:0}
#inframe{position:absolute;left:20px;top:30px;width:60px;height:25px}
#frameinput{position:absolute;left:100px;top:30px}
#nested{position:absolute;left:40px;top:60px;width:200px;height:100px;border:3px solid #000;
padding:2px}</style></head><body><button id="inframe">In the frame</button>
<input id="frameinput" value="frame"><iframe id="nested" src="/sel/inner"></iframe>
</body></html>)html"},
        {u"/sel/inner"_s, R"html(<!DOCTYPE html><html><head><style>body{margin:0}
#ininner{position:absolute;left:10px;top:15px;width:50px;height:20px}</style></head><body>
<button id="ininner">Innermost</button></body></html>)html"}};
    // Any other /sel/ path gets the same "Unknown" 404 as the fallback at the end of answer().
    const auto page = pages.constFind(path);
    return page == pages.constEnd()
               ? response("404 Not Found", "<html><title>Unknown</title></html>")
               : response("200 OK", *page);
}

// The pages of /journey/: /journey/input logs every click, dblclick, mouseover, keydown and
// input event as {type, id, trusted, x, y, key} in window.log (x, y: a click's point from its
// target's top left) and tells /journey/event of each, which answers nothing.
QByteArray journeyPage(const QString& path) {
    // The logging fetch needs no body, so a 204 is enough and adds nothing to the page.
    if (path == u"/journey/event"_s) {
        return response("204 No Content", {});
    }
    if (path != u"/journey/input"_s) {
        return response("404 Not Found", "<html><title>Unknown</title></html>");
    }
    // Each listener is on the capture phase, so it logs an event before any handler on the page
    // can stop it. `trusted` shows whether the event came from real input or from a script.
    return response("200 OK", R"html(<!DOCTYPE html><html><head><title>Input</title><style>
body{margin:0;font:16px sans-serif} div,input,select{position:absolute;left:50px}
#target{top:40px;width:200px;height:80px;background:#8ab} #twice{top:150px;width:120px;
height:40px;background:#ba8} #over{left:300px;top:40px;width:100px;height:60px;background:#8b8}
#field{top:220px;width:200px} #size{top:270px}</style></head><body>
<div id="target">Click</div><div id="twice">Twice</div><div id="over">Over</div>
<input id="field"><select id="size"><option value="s">Small</option>
<option value="m">Medium</option><option value="l">Large</option></select><script>
window.log = [];
for (const type of ['click', 'dblclick', 'mouseover', 'keydown', 'input']) {
  document.addEventListener(type, e => {
    const box = e.target.getBoundingClientRect();
    const entry = {type, id: e.target.id, trusted: e.isTrusted, key: e.key,
                   x: e.clientX - box.left, y: e.clientY - box.top};
    window.log.push(entry);
    fetch('/journey/event?' + encodeURIComponent(JSON.stringify(entry)));
  }, true);
}
</script></body></html>)html");
}

} // namespace

// Port 0 lets the system pick a free port, so fixtures in parallel tests do not clash; url() reads
// the chosen port back.
HttpFixture::HttpFixture(QObject* parent) : QObject(parent) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &HttpFixture::onConnection);
}

QString HttpFixture::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery);
}

// FullyEncoded keeps spaces, ampersands and other characters in the title from breaking the query,
// and answer() decodes them again. The colour goes after a "#" in the page's CSS, so it is given
// as hex digits without the hash, e.g. page("A", "ff0000") gives a red page titled A.
QString HttpFixture::page(const QString& title, const QString& color, int delayMs) const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("title"), title);
    query.addQueryItem(QStringLiteral("color"), color);
    query.addQueryItem(QStringLiteral("delay"), QString::number(delayMs));
    return url(QStringLiteral("/page?") + query.toString(QUrl::FullyEncoded));
}

// The probe gives up the port before it returns, so connecting to it is refused unless something
// else has bound it since.
quint16 HttpFixture::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Drains every pending connection, because one signal can stand for several. A socket is deleted
// once it disconnects. Its request buffer lives on the heap so that successive readyRead calls can
// add to it, and it is deleted when the socket is destroyed.
void HttpFixture::onConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            request->append(socket->readAll());
            // Only the head is needed, so a request is handled once its blank line has come in;
            // until then the bytes wait in the buffer.
            if (!request->contains("\r\n\r\n") || request->isEmpty()) {
                return;
            }
            // The target is the second word of the request line, e.g. "GET /page?title=A HTTP/1.1"
            // gives "/page?title=A". The buffer is copied and then cleared, so a further request
            // on the same connection starts from empty.
            const QByteArray target = request->split(' ').value(1);
            const QByteArray whole = *request;
            request->clear();
            // The counters are updated before answering, so /cookie sees its own request in
            // m_requests.
            ++m_requests;
            m_targets.append(QString::fromLatin1(target));
            m_times.append(QDateTime::currentMSecsSinceEpoch());
            // The stored head stops before the blank line and leaves out any body.
            m_heads.append(whole.left(whole.indexOf("\r\n\r\n")));
            answer(socket, target, whole);
        });
    }
}

void HttpFixture::answer(QTcpSocket* socket, const QByteArray& target, const QByteArray& request) {
    const QUrl url(QString::fromLatin1(target.split(' ').value(0)));
    const QUrlQuery query(url);
    const QString path = url.path();
    // A missing query item reads as an empty string, which toInt turns into 0. So an absent delay,
    // hold or n behaves as zero.
    const auto item = [&query](const char* name) {
        return query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };

    if (path == QLatin1String("/page")) {
        const QByteArray body = "<!DOCTYPE html><html><head><title>" + item("title").toUtf8() +
                                "</title><style>html,body{margin:0;height:100%;background:#" +
                                item("color").toLatin1() + "}</style></head><body></body></html>";
        const QByteArray bytes = response("200 OK", body);
        const int delay = item("delay").toInt();
        if (delay > 0) {
            // With the socket as the timer's context, a reply whose socket is gone before the
            // delay ends is simply dropped.
            QTimer::singleShot(delay, socket, [socket, bytes] { send(socket, bytes); });
        } else {
            send(socket, bytes);
        }
    } else if (path == QLatin1String("/redirect")) {
        // The Location is whatever `to` holds, relative or absolute, passed through unchanged.
        send(socket, response("302 Found", {}, "Location: " + item("to").toUtf8() + "\r\n"));
    } else if (path == QLatin1String("/missing")) {
        send(socket, response("404 Not Found", "<html><head><title>Missing</title></head></html>"));
    } else if (path == QLatin1String("/untitled")) {
        send(socket, response("200 OK", "<html><body>A page without a title</body></html>"));
    } else if (path == QLatin1String("/silent")) {
        // Keeps the connection open without a word until the client gives up.
    } else if (path == QLatin1String("/reset")) {
        // abort drops the connection at once with no reply, so the client sees a reset rather than
        // an empty answer.
        socket->abort();
    } else if (path == QLatin1String("/malformed")) {
        // There is no status line, so the client cannot read this as HTTP at all.
        send(socket, "THIS IS NOT HTTP\r\n\x01\x02\x03 garbage\r\n\r\n");
    } else if (path == QLatin1String("/huge")) {
        // At least one MiB: mb=0 or a missing mb gives 1 MiB of 'x', and mb=5 gives 5 × 1048576
        // bytes plus the markup.
        const int megabytes = std::max(1, item("mb").toInt());
        QByteArray body = "<html><head><title>Huge</title></head><body>";
        body.append(QByteArray(megabytes * 1024 * 1024, 'x'));
        body.append("</body></html>");
        send(socket, response("200 OK", body));
    } else if (path == QLatin1String("/loop")) {
        // Each answer redirects to the next number, so the chain never ends: /loop goes to
        // /loop?n=1, then n=2, and so on, until the client stops following.
        const QByteArray next = QByteArray::number(item("n").toInt() + 1);
        send(socket, response("302 Found", {}, "Location: /loop?n=" + next + "\r\n"));
    } else if (path == QLatin1String("/endless")) {
        const QByteArray loop = "for (;;) {}";
        // By default the endless loop runs inline and blocks the page before its load finishes.
        // With when=after, the page loads first and the loop starts 50 ms after the load event.
        const QByteArray script =
            item("when") == QLatin1String("after")
                ? "addEventListener('load', () => setTimeout(() => {" + loop + "}, 50));"
                : loop;
        send(socket, response("200 OK", "<html><head><title>Endless</title></head><body><script>" +
                                            script + "</script></body></html>"));
    } else if (path == QLatin1String("/dialogs")) {
        // Each dialog blocks the script in turn, so the title becomes "Answered" only after all
        // three have returned.
        send(socket, response("200 OK", "<html><head><title>Asking</title></head><body><script>"
                                        "alert('a'); confirm('b'); prompt('c', 'd');"
                                        "document.title = 'Answered';</script></body></html>"));
    } else if (path == QLatin1String("/auth")) {
        // "user:pass" in base 64.
        if (request.contains("Authorization: Basic dXNlcjpwYXNz")) {
            // The credentials are checked by matching the header text literally. Any other or
            // missing Authorization gets a 401 with a Basic challenge, which prompts the client to
            // ask for credentials.
            send(socket, response("200 OK", "<html><head><title>Inside</title></head></html>"));
        } else {
            send(socket,
                 response("401 Unauthorized", "<html><head><title>Keep out</title></head></html>",
                          "WWW-Authenticate: Basic realm=\"fixture\"\r\n"));
        }
    } else if (path == QLatin1String("/refresh")) {
        // Every answer refreshes after 0.2 s to n + 1, so the page reloads itself for as long as
        // it is shown.
        const QByteArray next = QByteArray::number(item("n").toInt() + 1);
        send(socket, response("200 OK", "<html><head><title>Refresh</title><meta http-equiv="
                                        "\"refresh\" content=\"0.2;url=/refresh?n=" +
                                            next + "\"></head></html>"));
    } else if (path == QLatin1String("/cached")) {
        // Unlike the no-store default, both this page and its stylesheet may be cached for an
        // hour, so a second visit can be served without asking the server.
        send(socket, response("200 OK",
                              "<html><head><title>Cached</title><link rel=stylesheet "
                              "href=/style.css></head><body>x</body></html>",
                              {}, "Cache-Control: max-age=3600"));
    } else if (path == QLatin1String("/static")) {
        // As a plain file server answers: validators, and no word on caching.
        send(socket,
             response("200 OK", "<html><head><title>Static</title></head></html>", {},
                      "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\nETag: \"v1\"\r\nDate: " +
                          QLocale::c()
                              .toString(QDateTime::currentDateTimeUtc(),
                                        u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s)
                              .toLatin1()));
    } else if (path == QLatin1String("/style.css")) {
        // The stylesheet shared by /cached and /resources is cacheable like /cached itself.
        send(socket, response("200 OK", "body { color: #123456 }", {},
                              "Cache-Control: max-age=3600", "text/css"));
    } else if (path == QLatin1String("/refreshonce")) {
        // Refreshes just once, 0.2 s after loading, to a /page whose missing delay reads as 0, so
        // the second page is answered at once.
        send(socket, response("200 OK", "<html><head><title>Once</title><meta http-equiv="
                                        "\"refresh\" content=\"0.2;url=/page?title=Refreshed\">"
                                        "</head></html>"));
    } else if (path == QLatin1String("/withimage")) {
        // The image's delay is passed on as given, so the page's load waits that long for /image.
        send(socket, response("200 OK", "<html><head><title>Image</title></head><body><img src="
                                        "\"/image?delay=" +
                                            item("delay").toLatin1() + "\"></body></html>"));
    } else if (path == QLatin1String("/image")) {
        // A 1 x 1 GIF, answered late.
        const QByteArray gif =
            QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
        // The delay comes from the query, and a missing delay answers at once.
        const QByteArray bytes =
            response("200 OK", gif, {}, "Cache-Control: no-store", "image/gif");
        QTimer::singleShot(item("delay").toInt(), socket, [socket, bytes] { send(socket, bytes); });
    } else if (path == QLatin1String("/emptymissing")) {
        // A 404 whose body is empty, with Content-Length: 0.
        send(socket, response("404 Not Found", {}));
    } else if (path == QLatin1String("/popups")) {
        // The script tries to open fifty windows in a row, each a /page titled P0 to P49.
        send(socket, response("200 OK", "<html><head><title>Popups</title></head><body><script>"
                                        "for (let i = 0; i < 50; ++i) window.open('/page?title=P' "
                                        "+ i);</script></body></html>"));
    } else if (path == QLatin1String("/cookie")) {
        // The cookie holds the number of requests served so far, this one included, so each visit
        // sets a different value.
        send(socket, response("200 OK", "<html><head><title>Cookie</title></head></html>",
                              "Set-Cookie: user=" + QByteArray::number(m_requests) + "\r\n"));
    } else if (path == QLatin1String("/bigimage")) {
        // Made once on first use: a 400 × 300 PNG of a single colour, large enough to outweigh the
        // page's line of text.
        static const QByteArray png = [] {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(QColor(40, 120, 200));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }();
        const QByteArray bytes =
            response("200 OK", png, {}, "Cache-Control: no-store", "image/png");
        // Answered after `delay` ms, like /image, so the time this picture is painted can be
        // moved.
        QTimer::singleShot(item("delay").toInt(), socket, [socket, bytes] { send(socket, bytes); });
    } else if (path == QLatin1String("/lcp")) {
        // A line of text paints first and the large image arrives after `hold` ms, so the largest
        // paint of the page comes at a time the test chooses.
        send(socket, response("200 OK", "<html><head><title>Largest</title><style>body{margin:0}"
                                        "</style></head><body><p>A line of text.</p><img "
                                        "src=\"/bigimage?delay=" +
                                            item("hold").toLatin1() + "\"></body></html>"));
    } else if (path == QLatin1String("/shift")) {
        // Two animation frames and then 50 ms after the first paint, a 100 px div is put above the
        // 200 px block and pushes it down. The image held for 600 ms keeps the load open while
        // this happens.
        send(socket,
             response("200 OK",
                      "<html><head><title>Shift</title><style>body{margin:0} div{margin:0}"
                      "</style></head><body><div id=\"block\" style=\"height:200px;"
                      "background:#8ab\">A block of 200 px</div><img src=\"/image?delay=600\">"
                      "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                      "setTimeout(() => { const above = document.createElement('div'); "
                      "above.style.height = '100px'; document.body.insertBefore(above, "
                      "document.getElementById('block')); }, 50)));</script></body></html>"));
    } else if (path == QLatin1String("/lcplate")) {
        // A line of text, and 600 ms after the load event a heading far larger than it.
        send(socket, response("200 OK", "<html><head><title>Late heading</title><style>body{"
                                        "margin:0} h1{font-size:64px}</style></head><body><p>A "
                                        "line.</p><script>addEventListener('load', () => "
                                        "setTimeout(() => { const h = document.createElement("
                                        "'h1'); h.textContent = 'A large heading that comes "
                                        "late'; document.body.append(h); }, 600));</script>"
                                        "</body></html>"));
    } else if (path == QLatin1String("/shiftlate")) {
        // The block of /shift, pushed down 100 px 300 ms after the load event.
        send(socket,
             response("200 OK",
                      "<html><head><title>Late shift</title><style>body{margin:0} div{margin:0}"
                      "</style></head><body><div id=\"block\" style=\"height:200px;"
                      "background:#8ab\">A block of 200 px</div><script>addEventListener("
                      "'load', () => setTimeout(() => { const above = document.createElement("
                      "'div'); above.style.height = '100px'; document.body.insertBefore(above, "
                      "document.getElementById('block')); }, 300));</script></body></html>"));
    } else if (path == QLatin1String("/resources")) {
        // One stylesheet that loads, one image answered by /missing with a 404, and one image on
        // the port given as `closed`, where the connection fails.
        send(socket, response("200 OK", "<html><head><title>Resources</title><link "
                                        "rel=\"stylesheet\" href=\"/style.css\"></head><body>"
                                        "<img src=\"/missing\"><img src=\"http://127.0.0.1:" +
                                            item("closed").toLatin1() + "/x.png\"></body></html>"));
    } else if (path == QLatin1String("/spa")) {
        // A page whose two paragraphs, with ids a and b, give in-page targets.
        send(socket, response("200 OK", "<html><head><title>One page</title></head><body>"
                                        "<p id=a>a</p><p id=b>b</p></body></html>"));
    } else if (path == QLatin1String("/nocontent")) {
        // A 204 carries no page, so the browser stays where it was.
        send(socket, response("204 No Content", {}));
    } else if (path == QLatin1String("/notmodified")) {
        // Whatever the request asked: a 304 to one that named no version is still a 304.
        send(socket, response("304 Not Modified", {}));
    } else if (path == QLatin1String("/attachment")) {
        // The Content-Disposition header asks the client to save the CSV under the given name
        // rather than show it.
        send(socket, response("200 OK", "address,ms\r\n",
                              "Content-Disposition: attachment; "
                              "filename=\"vantrel-fixture.csv\"\r\n",
                              "Cache-Control: no-store", "text/csv"));
    } else if (path == QLatin1String("/pdf")) {
        // A minimal PDF: a catalogue whose page tree has no pages.
        send(socket, response("200 OK",
                              "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj"
                              "<</Type/Pages/Kids[]/Count 0>>endobj\ntrailer<</Root 1 0 R>>\n"
                              "%%EOF\n",
                              {}, "Cache-Control: no-store", "application/pdf"));
    } else if (path == QLatin1String("/linkto")) {
        // The address goes into the page's script as a JSON string.
        const QByteArray to = QJsonDocument(QJsonArray{item("to")}).toJson(QJsonDocument::Compact);
        // QJsonDocument can only hold an array or an object, so the address is wrapped in a
        // one-item array and the script takes [0]. The link is clicked by script 50 ms after the
        // load event.
        send(socket, response("200 OK", "<html><head><title>Link</title></head><body><a "
                                        "id=\"go\">go</a><script>const a = "
                                        "document.getElementById('go'); a.href = " +
                                            to +
                                            "[0]; addEventListener('load', () => "
                                            "setTimeout(() => a.click(), 50));"
                                            "</script></body></html>"));
    } else if (path == QLatin1String("/serviceworker")) {
        // Only registers the worker; this first answer still comes from the server.
        send(socket, response("200 OK", "<html><head><title>Worker</title></head><body><script>"
                                        "navigator.serviceWorker.register('/worker.js');"
                                        "</script></body></html>"));
    } else if (path == QLatin1String("/worker.js")) {
        // The worker takes control at once and answers requests for /serviceworker itself, so once
        // it is active, later loads of that page show "From the worker" without reaching the
        // server. Other requests are left to the network.
        send(socket, response("200 OK",
                              "self.addEventListener('install', () => self.skipWaiting());\n"
                              "self.addEventListener('activate', e => "
                              "e.waitUntil(clients.claim()));\n"
                              "self.addEventListener('fetch', e => {\n"
                              "  if (new URL(e.request.url).pathname !== '/serviceworker') "
                              "return;\n"
                              "  e.respondWith(new Response('<html><head><title>From the "
                              "worker</title></head></html>', {headers: {'Content-Type': "
                              "'text/html'}}));\n"
                              "});\n",
                              {}, "Cache-Control: no-store", "text/javascript"));
    } else if (path.startsWith(u"/sel/"_s)) {
        // All /sel/ paths, including unknown ones, are answered by selectorPage.
        send(socket, selectorPage(path));
    } else if (path.startsWith(u"/journey/"_s)) {
        // All /journey/ paths, including unknown ones, are answered by journeyPage.
        send(socket, journeyPage(path));
    } else {
        // Any path not listed gets a 404 titled "Unknown".
        send(socket, response("404 Not Found", "<html><title>Unknown</title></html>"));
    }
}
