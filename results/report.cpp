#include "report.h"

#include "csv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QStringList headings = {u"address"_s,   u"loads"_s,   u"ok"_s,        u"http_errors"_s,
                              u"failed"_s,    u"cut_off"_s, u"median_ms"_s, u"p75_ms"_s,
                              u"p95_ms"_s,    u"p99_ms"_s,  u"max_ms"_s,    u"loads_per_s"_s,
                              u"busy_loads"_s};

// The values of a row, as numbers where they are numbers; absent ones are null.
QJsonArray values(const AddressStatistics& s, const QString& name,
                  const std::optional<double>& seconds) {
    const auto optional = [](const std::optional<double>& v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    return {name,
            s.loads,
            s.ok,
            s.httpErrors,
            s.failed,
            s.cutOff,
            optional(s.median()),
            optional(s.p75()),
            optional(s.p95()),
            optional(s.p99()),
            optional(s.max()),
            seconds && *seconds > 0 ? QJsonValue(std::round(s.loads / *seconds * 1000) / 1000)
                                    : QJsonValue(),
            s.busy};
}

QString text(const QJsonValue& value) {
    if (value.isNull()) {
        return QString();
    }
    return value.isString() ? value.toString() : QString::number(value.toDouble(), 'g', 12);
}

} // namespace

bool Report::isFormat(const QString& format) {
    return format == u"text"_s || format == u"csv"_s || format == u"json"_s;
}

void Report::add(const LoadRecord& record) {
    m_statistics.add(record);
    const qint64 start = record.startMs;
    m_firstStart = m_firstStart ? std::min(*m_firstStart, start) : start;
    m_lastStart = m_lastStart ? std::max(*m_lastStart, start) : start;
    m_lastEnd = m_lastEnd ? std::max(*m_lastEnd, start + record.ms) : start + record.ms;
}

std::optional<double> Report::runSeconds() const {
    if (m_runSeconds) {
        return m_runSeconds;
    }
    const int n = m_statistics.total().loads;
    if (n < 2 || !m_firstStart || !m_lastStart || *m_lastStart <= *m_firstStart) {
        return std::nullopt;
    }
    // n loads started over (last - first): each load stands for one step of the run.
    return static_cast<double>(*m_lastStart - *m_firstStart) / 1000.0 * n / (n - 1);
}

QString Report::render(const QString& format) const {
    const std::optional<double> seconds = runSeconds();
    QList<QJsonArray> rows;
    for (const AddressStatistics& stats : m_statistics.rows()) {
        rows.append(values(stats, stats.address, seconds));
    }
    rows.append(values(m_statistics.total(), u"total"_s, seconds));

    if (format == u"json"_s) {
        QJsonArray addresses;
        for (const QJsonArray& fields : rows) {
            QJsonObject object;
            for (qsizetype i = 0; i < headings.size(); ++i) {
                object.insert(headings[i], fields[i]);
            }
            addresses.append(object);
        }
        return QString::fromUtf8(QJsonDocument(addresses).toJson(QJsonDocument::Indented));
    }
    QList<QStringList> table = {headings};
    for (const QJsonArray& values : rows) {
        QStringList fields;
        for (const QJsonValue& value : values) {
            fields.append(text(value));
        }
        table.append(fields);
    }
    QString out;
    if (format == u"csv"_s) {
        for (const QStringList& fields : table) {
            out += QString::fromUtf8(csv::line(fields));
        }
        return out;
    }
    // Text: columns padded to their widest cell, the address left and numbers right.
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList& fields : table) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            widths[i] = std::max(widths[i], fields[i].size());
        }
    }
    for (const QStringList& fields : table) {
        QStringList padded;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            padded.append(i == 0 ? fields[i].leftJustified(widths[i])
                                 : fields[i].rightJustified(widths[i]));
        }
        out += padded.join(u"  "_s).trimmed() + u'\n';
    }
    return out;
}
