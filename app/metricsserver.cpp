/*
 * Answers Prometheus scrapes over plain TCP. MetricsServer accepts up to a fixed number of
 * connections at a time and gathers each request head in a socket property until the blank line.
 * It then answers exactly once with a fixed-form HTTP/1.1 reply and closes the connection.
 * RunMetrics ties the server to a registry: each results line of a followed tracker is added to
 * it, and before each 200 answer the onScrape hook updates it and its exposition becomes the body.
 */
#include "metricsserver.h"

#include "loadtracker.h"

#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    }
    return "Error";
}

} // namespace

MetricsServer::MetricsServer(std::function<QByteArray()> answer, QObject* parent)
    : QObject(parent), m_answer(std::move(answer)) {
    m_server.setMaxPendingConnections(maxConnections);
    connect(&m_server, &QTcpServer::newConnection, this, &MetricsServer::accept);
}

bool MetricsServer::listen(const MetricsAddress& address, QString* reason) {
    if (!m_server.listen(address.host, address.port)) {
        *reason = m_server.errorString();
        return false;
    }
    return true;
}

void MetricsServer::accept() {
    // A connection beyond the cap stays pending in the QTcpServer; each socket's destruction frees
    // a place and calls accept again, except while the server itself is being torn down.
    while (m_open < maxConnections && m_server.hasPendingConnections()) {
        QTcpSocket* socket = m_server.nextPendingConnection();
        ++m_open;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_open;
            if (!m_closing) {
                accept(); // one that waited may come in now
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        // The socket is the timer's context, so the timer is dropped if the socket goes first.
        // Otherwise the socket is aborted once requestTimeoutMs has passed since it was accepted,
        // whatever state it is in.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater(); // whether or not the abort said it was disconnected
        });
        connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
        // One that waited to be let in may have said its request already.
        if (socket->bytesAvailable() > 0) {
            read(socket);
        }
    }
}

void MetricsServer::read(QTcpSocket* socket) {
    // After the reply, later bytes are read and discarded, so readyRead does not keep reporting
    // them.
    if (socket->property("answered").toBool()) {
        socket->readAll(); // nothing more is heard on a connection that is closing
        return;
    }
    // The head is read up to its end; the bytes past the bound are not taken in.
    QByteArray head = socket->property("head").toByteArray();
    // The read takes only what fits up to one byte past the bound. With 8000 bytes already held,
    // at most 193 more are taken, so an oversized head shows as 8193 bytes without a terminator.
    head += socket->read(maxRequestBytes + 1 - head.size());
    socket->setProperty("head", head);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() > maxRequestBytes) {
            respond(socket, 431, "request too large\n");
        }
        return;
    }
    // The request line is split on single spaces. "GET /metrics?x=1 HTTP/1.1" gives three words,
    // and the path is then cut at '?'.
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    if (words.size() != 3 || !words[2].startsWith("HTTP/1.") || !words[1].startsWith('/')) {
        respond(socket, 400, "not an HTTP request\n");
        return;
    }
    if (words[0] != "GET") {
        respond(socket, 405, "only GET is answered\n");
        return;
    }
    const qsizetype query = words[1].indexOf('?');
    const QByteArray path = query < 0 ? words[1] : words[1].left(query);
    if (path != "/metrics") {
        respond(socket, 404, "not found; the figures are at /metrics\n");
        return;
    }
    respond(socket, 200, m_answer());
}

void MetricsServer::respond(QTcpSocket* socket, int status, const QByteArray& body) {
    // This flag makes read ignore anything that arrives after the reply.
    socket->setProperty("answered", true);
    const QByteArray type =
        status == 200 ? "text/plain; version=0.0.4; charset=utf-8" : "text/plain; charset=utf-8";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                  "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // The socket closes after the pending bytes are written; its disconnected signal then deletes
    // it.
    socket->disconnectFromHost(); // once everything is written
}

// The lambda uses m_update and m_registry, which are declared before m_server and so already exist
// when a scrape comes in.
RunMetrics::RunMetrics()
    : m_server([this] {
          if (m_update) {
              m_update(m_registry);
          }
          return m_registry.exposition();
      }) {}

std::unique_ptr<RunMetrics> RunMetrics::serve(const std::optional<MetricsAddress>& address,
                                              QTextStream& err) {
    if (!address) {
        return nullptr;
    }
    std::unique_ptr<RunMetrics> metrics(new RunMetrics);
    // On a bind failure the new RunMetrics is destroyed when it goes out of scope here, and the
    // caller gets nullptr.
    if (QString reason; !metrics->m_server.listen(*address, &reason)) {
        err << "vantrel: cannot serve the figures at " << address->text() << ": " << reason
            << Qt::endl;
        return nullptr;
    }
    return metrics;
}

void RunMetrics::follow(const LoadTracker& loads) {
    // m_server is the connection's context, so the connection ends with this RunMetrics.
    QObject::connect(&loads, &LoadTracker::lineReady, &m_server,
                     [this](const LoadRecord& record) { m_registry.add(record); });
}
