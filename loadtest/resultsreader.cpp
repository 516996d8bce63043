/*
 * Turns the bytes of results files back into load records. parseCsv splits the UTF-8 text into
 * rows of fields, each tagged with the line it starts on. readResults checks each row against
 * LoadRecord::columns() and converts its fields, keeping a "path:line: what" problem instead of a
 * record for any row that does not fit.
 */
#include "resultsreader.h"

using namespace Qt::StringLiterals;

std::vector<std::pair<int, QStringList>> parseCsv(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    std::vector<std::pair<int, QStringList>> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    int line = 1;
    int rowLine = 1;
    const auto endRow = [&] {
        row.append(field);
        rows.emplace_back(rowLine, row);
        row.clear();
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\n') {
            ++line;
        }
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote and a single quote ends the
            // quoting; commas and line breaks are kept as field text.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // A CRLF pair ends one row: the \n is skipped here, so line is advanced for it,
            // because the count above saw only the \r.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
                ++line;
            }
            endRow();
            rowLine = line;
        } else {
            field += c;
        }
    }
    // A last line without a line ending still becomes a row, while text that ends with a line
    // break adds no empty row.
    if (!field.isEmpty() || !row.isEmpty()) {
        endRow();
    }
    return rows;
}

namespace {
// An empty field is an absent value and leaves ok as it was; a text that does not read clears ok,
// which then stays cleared for the rest of the record.
std::optional<double> optionalNumber(const QString& text, bool& ok) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool read = false;
    const double value = text.toDouble(&read);
    ok = ok && read;
    return value;
}
} // namespace

ResultsReading readResults(const QString& path, const QByteArray& bytes) {
    ResultsReading reading;
    const QStringList columns = LoadRecord::columns();
    for (const auto& [line, fields] : parseCsv(bytes)) {
        if (fields == columns || (fields.size() == 1 && fields.first().isEmpty())) {
            continue; // a header (every file has one) or an empty line
        }
        const auto problem = [&, line = line](const QString& what) {
            reading.problems.append(u"%1:%2: %3"_s.arg(path).arg(line).arg(what));
        };
        if (fields.size() != columns.size()) {
            problem(u"%1 fields where a record has %2"_s.arg(fields.size()).arg(columns.size()));
            continue;
        }
        LoadRecord record;
        record.time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
        bool ok = record.time.isValid();
        record.report.address = fields[1];
        record.report.outcome = fields[2];
        ok = ok && QStringList({u"ok"_s, u"http-error"_s, u"failed"_s, u"cut-off"_s})
                       .contains(record.report.outcome);
        // An absent status or ms becomes -1, an absent seconds or bytes keeps the record's
        // default, and the casts drop any fraction.
        record.report.status = static_cast<int>(optionalNumber(fields[3], ok).value_or(-1));
        if (const auto seconds = optionalNumber(fields[4], ok)) {
            record.seconds = static_cast<int>(*seconds);
        }
        record.report.ms = static_cast<qint64>(optionalNumber(fields[5], ok).value_or(-1));
        record.report.ttfbMs = optionalNumber(fields[6], ok);
        record.report.domMs = optionalNumber(fields[7], ok);
        record.report.loadMs = optionalNumber(fields[8], ok);
        if (const auto bytesRead = optionalNumber(fields[9], ok)) {
            record.report.bytes = static_cast<qint64>(*bytesRead);
        }
        record.report.hostBusy = optionalNumber(fields[10], ok);
        if (!ok) {
            problem(u"a time, an outcome or a number does not read"_s);
            continue;
        }
        reading.records.push_back(record);
    }
    return reading;
}
