#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

#include <atomic>

// A small HTTP server on 127.0.0.1 for the end-to-end tests, on a port of its own. Its pages:
//   /page?title=T&color=RRGGBB&delay=MS  a page with that title and background colour,
//                                        answered after MS milliseconds
//   /redirect?to=PATH                    302 to PATH
//   /untitled                            a page without a title
//   /missing                             404 with a page of its own
//   /silent                              never answers
//   /reset                               closes the connection without a word
//   /malformed                           an answer that is not HTTP
//   /huge?mb=N                           a page of N megabytes
//   /loop?n=K                            redirects to /loop?n=K+1, for ever
//   /endless?when=load|after             a page whose script never ends, started while it
//                                        loads or once it has loaded
//   /dialogs                             alert(), confirm() and prompt(), then the title
//                                        "Answered" when the page went on past them
//   /auth                                Basic authentication for user "user", password
//                                        "pass"; 401 with a page of its own otherwise
//   /refresh?n=K                         refreshes itself to /refresh?n=K+1 after 0.2 s
//   /spa                                 a page with anchors for steps within it
//   /refreshonce                         refreshes itself once, to /page?title=Refreshed,
//                                        after 0.2 s
//   /withimage?delay=MS                  a page holding an image that is answered after MS
//   /image?delay=MS                      that image
//   /emptymissing                        404 with an empty body
//   /popups                              a page that opens 50 windows
//   /cookie                              a page that sets the cookie user=N, N the number
//                                        of the request
//   /bigimage?delay=MS                   a 400 x 300 PNG, answered after MS
//   /lcp?hold=MS                         a line of text, then that image arriving after MS:
//                                        its largest contentful paint is the image
//   /shift                               a 200 px block pushed 100 px down by a block put
//                                        above it once it has been painted; the load ends
//                                        600 ms in
//   /resources?closed=PORT               a stylesheet, an image that answers 404 and one
//                                        from a port where nothing listens
//   /cached, /style.css                  a page and its stylesheet, both cacheable for an
//                                        hour
//   /static                              a page as a file server sends it: Last-Modified
//                                        and ETag, no Cache-Control
//   /nocontent                           204 No Content
//   /notmodified                         304 Not Modified, whatever the request asked
//   /attachment                          a CSV file sent as an attachment
//   /pdf                                 a PDF document
//   /linkto?to=ADDRESS                   a page that clicks its link to ADDRESS once loaded
//   /serviceworker, /worker.js           a page that registers a service worker, which
//                                        answers later requests for the page itself
//   /sel/main, /sel/frame, /sel/inner    the element scripts' pages: an element for each
//                                        kind of selector, shadow roots two deep, a frame
//                                        holding a frame, each at a known place
//   /journey/input, /journey/event       a page that logs whether each click, dblclick,
//                                        mouseover, keydown and input event is trusted, and
//                                        where a click landed, in window.log, and tells
//                                        /journey/event?ENTRY of each
class HttpFixture : public QObject {
    Q_OBJECT
public:
    explicit HttpFixture(QObject* parent = nullptr);

    bool listening() const { return m_server.isListening(); }
    QString url(const QString& pathAndQuery) const;
    // A page URL: title, colour as RRGGBB and a delay in milliseconds.
    QString page(const QString& title, const QString& color = QStringLiteral("ffffff"),
                 int delayMs = 0) const;
    // A port on 127.0.0.1 where nothing listens.
    static quint16 closedPort();

    int requests() const { return m_requests; }
    // The path and query of every request, in order.
    const QStringList& targets() const { return m_targets; }
    // When each request came, in ms since the epoch, in the order of targets().
    const QList<qint64>& times() const { return m_times; }
    // Every request whole (request line and headers), in order.
    const QList<QByteArray>& heads() const { return m_heads; }

private:
    void onConnection();
    void answer(class QTcpSocket* socket, const QByteArray& target, const QByteArray& request);

    QTcpServer m_server;
    int m_requests = 0;
    QStringList m_targets;
    QList<qint64> m_times;
    QList<QByteArray> m_heads;
};
