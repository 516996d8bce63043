#pragma once

#include "loadrecord.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <array>
#include <map>
#include <variant>

// The figures of a running test as Prometheus reads them (its text exposition format,
// version 0.0.4), counted from the same results lines the results file gets, so that the two
// agree.
//
// The histograms of times (whole load, time to first byte, largest contentful paint) share one
// set of bucket bounds in ms, chosen for page loads: fine below a second, where most pages
// land, and coarser up to 20 s, past which a load is as good as failed; a longer one counts in
// +Inf alone. A load's time counts once the load ended (a cut-off load has none), as the
// report counts it; TTFB and LCP count where the page measured them.
class MetricsRegistry {
public:
    static constexpr std::array<double, 14> bucketsMs = {
        50, 100, 200, 300, 500, 750, 1000, 1500, 2000, 3000, 5000, 7500, 10000, 20000};
    // The addresses counted apart; the loads of any further address count under
    // `otherAddress`, so that a page that navigates itself to ever new addresses cannot grow
    // the answer without bound.
    static constexpr std::size_t maxAddresses = 1000;
    static inline const QString otherAddress = QStringLiteral("(other)");

    struct Histogram {
        std::array<qint64, bucketsMs.size()> counts{}; // per bucket, not cumulative
        qint64 count = 0;
        double sum = 0;
        void add(double value);
    };

    // One results line: its load is counted by address and outcome, its times in the
    // histograms, and its host busy figure (percent) becomes the host busy ratio.
    void add(const LoadRecord& record);
    void setActiveUsers(int users) { m_activeUsers = users; }
    void setUnwritten(qint64 lines) { m_unwritten = lines; }
    // The load shapes' room: the arrival rate a run aims at (starts per second) and the starts
    // it had to drop; both stay 0 in a run that sets neither.
    void setRate(double perSecond) { m_rate = perSecond; }
    void addDropped(qint64 starts = 1) { m_dropped += starts; }

    // The whole answer to a scrape.
    QByteArray exposition() const;

    // A label value as the format writes it between double quotes: backslash, double quote and
    // line feed escaped.
    static QString escapedLabel(const QString& value);

private:
    // Per address, the loads of each outcome (by LoadOutcome's order).
    std::map<QString, std::array<qint64, 4>> m_loads;
    Histogram m_ms;
    Histogram m_ttfb;
    Histogram m_lcp;
    int m_activeUsers = 0;
    qint64 m_unwritten = 0;
    double m_hostBusy = 0;
    double m_rate = 0;
    qint64 m_dropped = 0;
};

// Where `--metrics` serves: an IPv4 address, an IPv6 one in brackets, or localhost (IPv4's
// loopback), then a port from 1 to 65535, as 127.0.0.1:9464, 0.0.0.0:9464, [::1]:9464,
// localhost:9464. No other name is looked up. A text that is none of these gives the reason.
struct MetricsAddress {
    QHostAddress host;
    quint16 port = 0;
    QString text() const;
};
std::variant<MetricsAddress, QString> parseMetricsAddress(const QString& text);
