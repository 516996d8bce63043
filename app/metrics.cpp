/*
 * Keeps a run's figures (load counts by address and outcome, histograms of load time, first byte
 * and largest contentful paint, and single gauges and counters) and writes them in the Prometheus
 * text exposition format. add folds in one load record at a time, and exposition renders the whole
 * state at once, each metric headed by its HELP and TYPE lines. parseMetricsAddress reads the
 * --metrics HOST:PORT text.
 */
#include "metrics.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A number as the format writes it: the shortest form that reads back the same.
QByteArray number(double value) {
    // std::to_chars would write inf; the format spells infinities +Inf and -Inf.
    if (std::isinf(value)) {
        return value > 0 ? "+Inf" : "-Inf";
    }
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
    return QByteArray(text.data(), written.ptr - text.data());
}

void head(QByteArray& out, const char* name, const char* type, const char* help) {
    out += "# HELP "_ba + name + ' ' + help + "\n# TYPE "_ba + name + ' ' + type + '\n';
}

void single(QByteArray& out, const char* name, const char* type, const char* help, double value) {
    head(out, name, type, help);
    out += QByteArray(name) + ' ' + number(value) + '\n';
}

void histogram(QByteArray& out, const char* name, const char* help,
               const MetricsRegistry::Histogram& figures) {
    head(out, name, "histogram", help);
    qint64 below = 0;
    // Each bucket counts only the values that fell into it. The running sum turns these into the
    // cumulative counts that le means, so counts of 2, 3 and 1 are written as 2, 5 and 6.
    for (std::size_t i = 0; i < MetricsRegistry::bucketsMs.size(); ++i) {
        below += figures.counts[i];
        out += QByteArray(name) + "_bucket{le=\"" + number(MetricsRegistry::bucketsMs[i]) + "\"} " +
               QByteArray::number(below) + '\n';
    }
    // The +Inf bucket is the whole count, so it also holds values above the last bound, which add
    // counts in no bucket.
    out += QByteArray(name) + "_bucket{le=\"+Inf\"} " + QByteArray::number(figures.count) + '\n';
    out += QByteArray(name) + "_sum " + number(figures.sum) + '\n';
    out += QByteArray(name) + "_count " + QByteArray::number(figures.count) + '\n';
}

} // namespace

void MetricsRegistry::Histogram::add(double value) {
    if (!std::isfinite(value)) {
        return;
    }
    // lower_bound finds the first bound not below the value, so a value equal to a bound counts in
    // that bucket, as le is inclusive.
    const auto bucket = std::lower_bound(bucketsMs.begin(), bucketsMs.end(), value);
    if (bucket != bucketsMs.end()) {
        ++counts[static_cast<std::size_t>(bucket - bucketsMs.begin())];
    }
    ++count;
    sum += value;
}

void MetricsRegistry::add(const LoadRecord& record) {
    const bool known = m_loads.contains(record.address);
    // Once there are maxAddresses distinct addresses, a new address is counted under otherAddress.
    // Addresses already seen keep their own series, which bounds the number of series.
    const QString& address = known || m_loads.size() < maxAddresses ? record.address : otherAddress;
    ++m_loads[address][static_cast<std::size_t>(record.outcome)];
    if (record.ended()) {
        m_ms.add(static_cast<double>(record.ms));
    }
    if (record.ttfbMs) {
        m_ttfb.add(*record.ttfbMs);
    }
    if (record.lcpMs) {
        m_lcp.add(*record.lcpMs);
    }
    if (record.hostBusy) {
        // A percentage becomes a 0 to 1 ratio, and each record replaces the last one: 42 gives
        // 0.42, and 150 is held at 1.
        m_hostBusy = std::clamp(*record.hostBusy / 100.0, 0.0, 1.0);
    }
}

// Backslash, double quote and newline are escaped, as label values in the format require; every
// other character passes as it is.
QString MetricsRegistry::escapedLabel(const QString& value) {
    QString escaped;
    escaped.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\\') {
            escaped += u"\\\\"_s;
        } else if (c == u'"') {
            escaped += u"\\\""_s;
        } else if (c == u'\n') {
            escaped += u"\\n"_s;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

QByteArray MetricsRegistry::exposition() const {
    QByteArray out;
    head(out, "vantrel_loads_total", "counter",
         "Loads whose results line was made, by address and outcome.");
    // Every outcome of an address once it is seen, so that a rate starts from 0.
    for (const auto& [address, counts] : m_loads) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            out += "vantrel_loads_total{address=\"" + escapedLabel(address).toUtf8() +
                   "\",outcome=\"" + outcomeName(static_cast<LoadOutcome>(i)).toUtf8() + "\"} " +
                   QByteArray::number(counts[i]) + '\n';
        }
    }
    histogram(out, "vantrel_load_ms", "Time from a load's start to its end, in ms.", m_ms);
    histogram(out, "vantrel_ttfb_ms", "Time to the document's first byte, in ms.", m_ttfb);
    histogram(out, "vantrel_lcp_ms", "Largest contentful paint, in ms.", m_lcp);
    single(out, "vantrel_active_users", "gauge", "Users of the run loading now.", m_activeUsers);
    single(out, "vantrel_lines_unwritten_total", "counter",
           "Results lines that could not be written.", static_cast<double>(m_unwritten));
    single(out, "vantrel_host_busy_ratio", "gauge",
           "Share of all cores busy during the latest load, 0 to 1.", m_hostBusy);
    single(out, "vantrel_rate", "gauge", "Load starts per second the run aims at; 0 when unset.",
           m_rate);
    single(out, "vantrel_dropped_starts_total", "counter",
           "Load starts the run had to drop to keep its rate.", static_cast<double>(m_dropped));
    return out;
}

QString MetricsAddress::text() const {
    // An IPv6 host is bracketed so that the colon before the port cannot be read as part of it.
    const QString shown = host.protocol() == QAbstractSocket::IPv6Protocol
                              ? u'[' + host.toString() + u']'
                              : host.toString();
    return shown + u':' + QString::number(port);
}

std::variant<MetricsAddress, QString> parseMetricsAddress(const QString& text) {
    const auto refused = [&text](const QString& why) {
        return u"--metrics takes HOST:PORT (127.0.0.1:9464, 0.0.0.0:9464, [::1]:9464, "
               u"localhost:9464), not \"%1\": %2"_s.arg(text, why);
    };
    // Group 2 is a bracketed host, group 3 a host with no colon or bracket, and group 4 one to
    // five port digits. "[::1]:9464" gives "::1" and 9464, while 99999 matches here and is refused
    // below.
    static const QRegularExpression form(u"^(\\[([^\\]]*)\\]|([^:\\[\\]]*)):([0-9]{1,5})$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return refused(u"HOST:PORT expected, an IPv6 address in brackets"_s);
    }
    const int port = match.captured(4).toInt();
    if (port < 1 || port > 65535) {
        return refused(u"the port is from 1 to 65535"_s);
    }
    // "[]" captures an empty group 2 but still counts as bracketed, so it is refused as not an
    // IPv6 address.
    const bool bracketed = match.capturedLength(2) > 0 || match.captured(1) == u"[]"_s;
    const QString host = bracketed ? match.captured(2) : match.captured(3);
    MetricsAddress address;
    address.port = static_cast<quint16>(port);
    if (!bracketed && host == u"localhost"_s) {
        address.host = QHostAddress(QHostAddress::LocalHost);
        return address;
    }
    static const QRegularExpression dottedQuad(u"^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"_s);
    const QHostAddress parsed(host);
    const bool isV6 = parsed.protocol() == QAbstractSocket::IPv6Protocol;
    // A bracketed host must parse as IPv6, and an unbracketed one as IPv4 written as four
    // dot-separated numbers; an empty host or one with a scope is refused.
    if (parsed.isNull() || bracketed != isV6 || (!isV6 && !dottedQuad.match(host).hasMatch()) ||
        !parsed.scopeId().isEmpty()) {
        return refused(bracketed ? u"not an IPv6 address"_s
                                 : u"an IPv4 address or localhost expected"_s);
    }
    address.host = parsed;
    return address;
}
