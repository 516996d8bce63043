#include "resultscolumns.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Far beyond any load and any page: a figure outside is not a measurement.
constexpr double maxMs = 1e10;
constexpr qint64 maxBytes = qint64(1) << 50;
constexpr qint64 maxCount = 1'000'000'000;
constexpr double maxScore = 1e6;
// A journey's name, a step's type and label: cut there, as an address is.
constexpr qsizetype maxNameChars = 4096;

// At most `most` characters, a character of two halves whole or not at all.
QString cut(const QString& text, qsizetype most) {
    if (text.size() <= most) {
        return text;
    }
    return text.left(text.at(most - 1).isHighSurrogate() ? most - 1 : most);
}

// A field that is empty (no value) or a finite number within [least, most].
bool readReal(QStringView text, double least, double most, std::optional<double>& value) {
    value.reset();
    if (text.isEmpty()) {
        return true;
    }
    bool read = false;
    const double number = text.toDouble(&read);
    if (!read || !std::isfinite(number) || number < least || number > most) {
        return false;
    }
    value = number;
    return true;
}

// A field that is empty (no value) or a whole number within [least, most].
template <typename Whole>
bool readWhole(QStringView text, qint64 least, qint64 most, std::optional<Whole>& value) {
    value.reset();
    if (text.isEmpty()) {
        return true;
    }
    bool read = false;
    const qint64 number = text.toLongLong(&read);
    if (!read || number < least || number > most) {
        return false;
    }
    value = static_cast<Whole>(number);
    return true;
}

// A measured figure from 0 up to `most`, written to `decimals`.
ResultsColumn real(QString name, std::optional<double> LoadRecord::*member, int decimals,
                   double most) {
    return {std::move(name), false,
            [member, decimals](const LoadRecord& record) {
                const std::optional<double>& value = record.*member;
                return value ? QString::number(*value, 'f', decimals) : QString();
            },
            [member, most](QStringView field, LoadRecord& record) {
                return readReal(field, 0, most, record.*member);
            }};
}

// A whole number within [least, most].
template <typename Whole>
ResultsColumn whole(QString name, std::optional<Whole> LoadRecord::*member, qint64 least,
                    qint64 most) {
    return {std::move(name), false,
            [member](const LoadRecord& record) {
                const std::optional<Whole>& value = record.*member;
                return value ? QString::number(*value) : QString();
            },
            [member, least, most](QStringView field, LoadRecord& record) {
                return readWhole(field, least, most, record.*member);
            }};
}

// A text of at most `most` characters.
ResultsColumn text(QString name, bool required, QString LoadRecord::*member, qsizetype most) {
    return {std::move(name), required,
            [member, most](const LoadRecord& record) { return cut(record.*member, most); },
            [member](QStringView field, LoadRecord& record) {
                record.*member = field.toString();
                return true;
            }};
}

} // namespace

const std::vector<ResultsColumn>& resultsColumns() {
    static const std::vector<ResultsColumn> columns = {
        {u"time"_s, true, [](const LoadRecord& record) { return isoTime(record.startMs); },
         [](QStringView field, LoadRecord& record) {
             const std::optional<qint64> time = fromIsoTime(field);
             record.startMs = time.value_or(0);
             return time.has_value();
         }},
        text(u"address"_s, true, &LoadRecord::address, LoadRecord::maxAddressChars),
        {u"outcome"_s, true, [](const LoadRecord& record) { return outcomeName(record.outcome); },
         [](QStringView field, LoadRecord& record) {
             const std::optional<LoadOutcome> outcome = outcomeFromName(field);
             record.outcome = outcome.value_or(LoadOutcome::failed);
             return outcome.has_value();
         }},
        whole(u"status"_s, &LoadRecord::status, 100, 999),
        whole(u"seconds"_s, &LoadRecord::seconds, -32768, 32767),
        // The one figure every record has: a load cut off has it too, up to the cut.
        {u"ms"_s, true, [](const LoadRecord& record) { return QString::number(record.ms); },
         [](QStringView field, LoadRecord& record) {
             std::optional<qint64> ms;
             const bool read = readWhole(field, 0, qint64(maxMs), ms) && ms;
             record.ms = ms.value_or(0);
             return read;
         }},
        real(u"ttfb_ms"_s, &LoadRecord::ttfbMs, 1, maxMs),
        real(u"dom_ms"_s, &LoadRecord::domMs, 1, maxMs),
        real(u"load_ms"_s, &LoadRecord::loadMs, 1, maxMs),
        whole(u"bytes"_s, &LoadRecord::bytes, 0, maxBytes),
        real(u"host_busy"_s, &LoadRecord::hostBusy, 1, 100),
        text(u"error"_s, false, &LoadRecord::error, LoadRecord::maxErrorChars),
        whole(u"user"_s, &LoadRecord::user, 1, std::numeric_limits<int>::max()),
        real(u"fcp_ms"_s, &LoadRecord::fcpMs, 1, maxMs),
        real(u"lcp_ms"_s, &LoadRecord::lcpMs, 1, maxMs),
        real(u"cls"_s, &LoadRecord::cls, 3, maxScore),
        whole(u"requests"_s, &LoadRecord::requests, 0, maxCount),
        whole(u"failed_requests"_s, &LoadRecord::failedRequests, 0, maxCount),
        whole(u"resource_bytes"_s, &LoadRecord::resourceBytes, 0, maxBytes),
        whole(u"active_users"_s, &LoadRecord::activeUsers, 0, std::numeric_limits<int>::max()),
        // Lines of a journey's steps; empty on the line of a load.
        text(u"journey"_s, false, &LoadRecord::journey, maxNameChars),
        whole(u"step"_s, &LoadRecord::step, 1, maxCount),
        text(u"step_type"_s, false, &LoadRecord::stepType, maxNameChars),
        text(u"step_label"_s, false, &LoadRecord::stepLabel, maxNameChars),
        whole(u"journey_steps"_s, &LoadRecord::journeySteps, 1, maxCount),
        whole(u"journey_ms"_s, &LoadRecord::journeyMs, 0, qint64(maxMs))};
    return columns;
}
