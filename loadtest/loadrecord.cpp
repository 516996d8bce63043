/*
 * Turns a LoadRecord into a line of the results file: columns() gives the header, fields() gives
 * the values in the same order, and csvLine joins and quotes either one.
 */
#include "loadrecord.h"

using namespace Qt::StringLiterals;

namespace {
// One decimal place, and an absent value gives an empty field; for example, 12.345 becomes "12.3".
QString number(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 1) : QString();
}
} // namespace

QStringList LoadRecord::columns() {
    return {u"time"_s,    u"address"_s, u"outcome"_s, u"status"_s, u"seconds"_s,  u"ms"_s,
            u"ttfb_ms"_s, u"dom_ms"_s,  u"load_ms"_s, u"bytes"_s,  u"host_busy"_s};
}

// A negative status or ms means the value was not taken, so its field is left empty; the time is
// written in UTC with milliseconds.
QStringList LoadRecord::fields() const {
    return {time.toUTC().toString(Qt::ISODateWithMs),
            report.address,
            report.outcome,
            report.status >= 0 ? QString::number(report.status) : QString(),
            seconds ? QString::number(*seconds) : QString(),
            report.ms >= 0 ? QString::number(report.ms) : QString(),
            number(report.ttfbMs),
            number(report.domMs),
            number(report.loadMs),
            report.bytes ? QString::number(*report.bytes) : QString(),
            number(report.hostBusy)};
}

QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        if (i > 0) {
            line += ',';
        }
        if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
            field.contains(u'\r')) {
            // Quotes are doubled inside the quoting, so a"b is written as "a""b".
            line += '"' + QString(field).replace(u"\""_s, u"\"\""_s).toUtf8() + '"';
        } else {
            line += field.toUtf8();
        }
    }
    return line + "\r\n";
}
