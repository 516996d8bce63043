#pragma once

#include "metrics.h"

#include <QObject>
#include <QTcpServer>

#include <functional>
#include <memory>
#include <optional>

class LoadTracker;
class QTcpSocket;
class QTextStream;

// A minimal HTTP/1.1 responder for Prometheus' scrapes: GET /metrics (any query) answers the
// text that `answer` gives at that moment; another path answers 404, another method 405, a
// request whose head is not whole within `maxRequestBytes` 431, one that is not HTTP 400. Each
// connection closes after its answer, and one that says nothing whole within
// `requestTimeoutMs` is closed; at most `maxConnections` are open at once (others wait to be
// accepted).
class MetricsServer : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxRequestBytes = 8 * 1024;
    static constexpr int requestTimeoutMs = 5000;
    static constexpr int maxConnections = 32;

    explicit MetricsServer(std::function<QByteArray()> answer, QObject* parent = nullptr);
    ~MetricsServer() override { m_closing = true; }
    // False where the address cannot be bound, with the reason.
    bool listen(const MetricsAddress& address, QString* reason);
    quint16 port() const { return m_server.serverPort(); }

private:
    void accept();
    void read(QTcpSocket* socket);
    void respond(QTcpSocket* socket, int status, const QByteArray& body);

    std::function<QByteArray()> m_answer;
    QTcpServer m_server;
    int m_open = 0;
    bool m_closing = false; // the connections go with the server: none is let in
};

// A run's figures, served at `--metrics` while it runs. The run feeds the registry from the
// results lines its loads make, and says at each scrape what it counts besides.
class RunMetrics {
public:
    // Serves at the address, when one is given; says on `err` why it cannot (the caller then
    // refuses the run) and gives none. None, too, when no address is given.
    static std::unique_ptr<RunMetrics> serve(const std::optional<MetricsAddress>& address,
                                             QTextStream& err);

    MetricsRegistry& registry() { return m_registry; }
    // Every results line of the tracker counts.
    void follow(const LoadTracker& loads);
    // Called before every answer, to bring the registry's gauges up to date.
    void onScrape(std::function<void(MetricsRegistry&)> update) { m_update = std::move(update); }

private:
    RunMetrics();

    MetricsRegistry m_registry;
    std::function<void(MetricsRegistry&)> m_update;
    MetricsServer m_server;
};
