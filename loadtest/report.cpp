/*
 * Rebuilds per-address and total statistics from saved load records and renders them as text, CSV
 * or JSON. report() feeds every record through a fresh LoadStatistics while counting busy-host
 * loads per address and the time span. It then builds one Row per address plus a total row.
 * values() gives each row's cells in heading order; JSON keys them by heading, while CSV and text
 * turn them into strings through text().
 */
#include "report.h"

#include "loadstatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The order must match the cells values() returns, because JSON pairs headings with cells by
// index.
const QStringList headings = {u"address"_s, u"loads"_s,   u"ok"_s,          u"http_errors"_s,
                              u"failed"_s,  u"cut_off"_s, u"median_ms"_s,   u"p95_ms"_s,
                              u"p99_ms"_s,  u"max_ms"_s,  u"loads_per_s"_s, u"busy_loads"_s};

// stats refers into the LoadStatistics inside report(), so a Row must not outlive it.
struct Row {
    const AddressStatistics& stats;
    QString name;
    int busy;
};

// The values of a row, as numbers where they are numbers; absent ones are null.
QJsonArray values(const Row& row, double seconds) {
    const AddressStatistics& s = row.stats;
    const auto optional = [](const std::optional<double>& v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    // loads_per_s is loads over the span between the earliest and latest record time, rounded to
    // three decimals; for example, 7 loads over 2 s gives 3.5. A zero span gives null.
    return {row.name,
            s.loads,
            s.ok,
            s.httpErrors,
            s.failed,
            s.cutOff,
            optional(s.median()),
            optional(s.p95()),
            optional(s.p99()),
            optional(s.max()),
            seconds > 0 ? QJsonValue(std::round(s.loads / seconds * 1000) / 1000) : QJsonValue(),
            row.busy};
}

// Numbers print with up to 12 significant digits, so 3.5 becomes "3.5" and 120 becomes "120"; null
// becomes an empty cell.
QString text(const QJsonValue& value) {
    if (value.isNull()) {
        return QString();
    }
    return value.isString() ? value.toString() : QString::number(value.toDouble(), 'g', 12);
}

QString csvField(const QString& field) {
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n')) {
        return u'"' + QString(field).replace(u"\""_s, u"\"\""_s) + u'"';
    }
    return field;
}

} // namespace

bool isReportFormat(const QString& format) {
    return format == u"text"_s || format == u"csv"_s || format == u"json"_s;
}

// Any format other than json or csv falls through to text; isReportFormat tells callers which
// formats exist.
QString report(const std::vector<LoadRecord>& records, const QString& format) {
    LoadStatistics statistics;
    std::map<QString, int> busy;
    QDateTime first;
    QDateTime last;
    for (const LoadRecord& record : records) {
        statistics.add(record);
        if (record.report.hostBusy && *record.report.hostBusy > LoadStatistics::busyHost) {
            // busy counts per address; the total row instead takes statistics.busyLoads(), which
            // applies the same test to every record.
            ++busy[record.report.address];
        }
        first = first.isValid() ? std::min(first, record.time) : record.time;
        last = last.isValid() ? std::max(last, record.time) : record.time;
    }
    // The span runs from the earliest to the latest record time, not the sum of load times; it is
    // zero when there are no records.
    const double seconds = first.isValid() ? first.msecsTo(last) / 1000.0 : 0;
    std::vector<Row> rows;
    for (const AddressStatistics& stats : statistics.rows()) {
        // operator[] gives 0 for an address that had no busy loads.
        rows.push_back({stats, stats.address, busy[stats.address]});
    }
    rows.push_back({statistics.total(), u"total"_s, statistics.busyLoads()});

    if (format == u"json"_s) {
        QJsonArray addresses;
        for (const Row& row : rows) {
            const QJsonArray fields = values(row, seconds);
            QJsonObject object;
            for (qsizetype i = 0; i < headings.size(); ++i) {
                object.insert(headings[i], fields[i]);
            }
            addresses.append(object);
        }
        return QString::fromUtf8(QJsonDocument(addresses).toJson(QJsonDocument::Indented));
    }
    QList<QStringList> table = {headings};
    for (const Row& row : rows) {
        QStringList fields;
        for (const QJsonValue& value : values(row, seconds)) {
            fields.append(text(value));
        }
        table.append(fields);
    }
    QString out;
    if (format == u"csv"_s) {
        for (const QStringList& fields : table) {
            QStringList quoted;
            for (const QString& field : fields) {
                quoted.append(csvField(field));
            }
            out += quoted.join(u',') + u"\r\n"_s;
        }
        return out;
    }
    // Text: columns padded to their widest cell, the address left and numbers right.
    std::vector<qsizetype> widths(headings.size(), 0);
    // The widths include the heading row, so no column is narrower than its name.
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
