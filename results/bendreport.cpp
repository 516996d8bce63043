#include "bendreport.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString percent(double rate) {
    return QString::number(rate * 100, 'f', 1) + u" %"_s;
}

QString whole(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 0) : u"-"_s;
}

// What the busy seconds mean for the figures, or nothing when the generator was never busy.
QString busyNote(const LoadLevels& levels) {
    const auto spans = levels.busySeconds();
    if (spans.empty()) {
        return QString();
    }
    return u"load generator busy above %1 % at %2 (from the run's first start): figures "
           u"taken then may be the generator's, not the site's"_s.arg(LoadStatistics::busyHost)
               .arg(LoadLevels::spansText(spans));
}

} // namespace

QString bendText(const LoadLevels& levels, const std::vector<Threshold>& thresholds) {
    const QStringList headings = {u"active_users"_s, u"loads"_s, u"p50_ms"_s, u"p95_ms"_s,
                                  u"error_rate"_s};
    QList<QStringList> table = {headings};
    for (const LoadLevels::Level& level : levels.levels()) {
        table.append({QString::number(level.users), QString::number(level.loads),
                      whole(level.p50Ms), whole(level.p95Ms), percent(level.errorRate())});
    }
    std::vector<qsizetype> widths(headings.size(), 0);
    for (const QStringList& fields : table) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            widths[i] = std::max(widths[i], fields[i].size());
        }
    }
    QString out = u"\nwhere it bends (by the users active when each load started):\n"_s;
    for (const QStringList& fields : table) {
        QStringList padded;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            padded.append(fields[i].rightJustified(widths[i]));
        }
        out += padded.join(u"  "_s) + u'\n';
    }
    if (const QString note = busyNote(levels); !note.isEmpty()) {
        out += note + u'\n';
    }
    for (const LoadLevels::Verdict& verdict : levels.verdicts(thresholds)) {
        out += verdict.threshold.text + u": "_s + verdict.describe() + u'\n';
    }
    return out;
}

QJsonObject bendJson(const LoadLevels& levels, const std::vector<Threshold>& thresholds) {
    const auto optional = [](const std::optional<double>& value) {
        return value ? QJsonValue(*value) : QJsonValue();
    };
    QJsonArray rows;
    for (const LoadLevels::Level& level : levels.levels()) {
        rows.append(QJsonObject{{u"active_users"_s, level.users},
                                {u"loads"_s, level.loads},
                                {u"p50_ms"_s, optional(level.p50Ms)},
                                {u"p95_ms"_s, optional(level.p95Ms)},
                                {u"error_rate"_s, std::round(level.errorRate() * 1e4) / 1e4}});
    }
    QJsonArray busy;
    for (const LoadLevels::Span& span : levels.busySeconds()) {
        busy.append(QJsonObject{{u"from_s"_s, span.from}, {u"to_s"_s, span.to}});
    }
    QJsonArray verdicts;
    for (const LoadLevels::Verdict& verdict : levels.verdicts(thresholds)) {
        verdicts.append(QJsonObject{
            {u"threshold"_s, verdict.threshold.text},
            {u"first_failing_users"_s,
             verdict.firstFailingUsers ? QJsonValue(*verdict.firstFailingUsers) : QJsonValue()},
            {u"measured"_s, optional(verdict.measured)},
            {u"loads"_s, verdict.loads},
            {u"text"_s, verdict.describe()}});
    }
    QJsonObject object{{u"levels"_s, rows}, {u"busy_seconds"_s, busy}};
    if (!verdicts.isEmpty()) {
        object.insert(u"thresholds"_s, verdicts);
    }
    return object;
}
