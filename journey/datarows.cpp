/*
 * Reads a data CSV file into column names and rows, and checks that a recording's placeholders all
 * have a source. readDataRows takes the first non-blank line as the header, refusing blank or
 * repeated names, and then requires every later line to have exactly as many fields. Any fault
 * ends the read with a message instead of data. rowFor maps a user number to one row by cycling
 * through the rows, and missingColumns lists the placeholders that neither the data nor the runner
 * fills.
 */
#include "datarows.h"

#include "csv.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace journey {

QHash<QString, QString> DataRows::rowFor(int user) const {
    QHash<QString, QString> row;
    if (rows.isEmpty()) {
        return row;
    }
    const qsizetype count = rows.size();
    // The double modulo keeps the index non-negative for user 0 and below: with 3 rows, user 4
    // takes row 0 and user 0 takes row 2.
    const QStringList& values = rows.at(((user - 1) % count + count) % count);
    // Names and values are paired by position, stopping at the shorter list; readDataRows keeps
    // only rows as long as the header.
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        row.insert(columns.at(i), values.at(i));
    }
    return row;
}

std::variant<DataRows, QString> readDataRows(QIODevice& device) {
    if (!device.isReadable()) {
        return u"cannot read: "_s + device.errorString();
    }
    csv::Reader reader(device);
    csv::Reader::Record record;
    DataRows data;
    bool header = true;
    while (reader.next(record)) {
        // A line over the reader's byte limit ends the whole read rather than being kept in part.
        if (record.cut) {
            return u"line %1 is longer than %2 MiB"_s.arg(record.line)
                .arg(csv::Reader::maxLineBytes >> 20);
        }
        // A line of only blanks parses as one blank field; it is skipped before the header too, so
        // leading blank lines never become the header.
        if (record.fields.size() == 1 && record.fields.first().trimmed().isEmpty()) {
            continue; // an empty line
        }
        if (header) {
            header = false; // a byte order mark before it is dropped by the UTF-8 decoder
            for (qsizetype i = 0; i < record.fields.size(); ++i) {
                const QString name = record.fields.at(i).trimmed();
                if (name.isEmpty()) {
                    return u"column %1 has no name"_s.arg(i + 1);
                }
                if (data.columns.contains(name)) {
                    return u"column %1 is named twice"_s.arg(name);
                }
                data.columns.append(name);
            }
            continue;
        }
        // Every data row must match the header's field count, which lets rowFor pair values with
        // names by position.
        if (record.fields.size() != data.columns.size()) {
            return u"line %1 has %2 fields, the header %3"_s.arg(record.line)
                .arg(record.fields.size())
                .arg(data.columns.size());
        }
        data.rows.append(record.fields);
    }
    // Still true here means no line with content was read at all.
    if (header) {
        return u"no header line"_s;
    }
    if (data.rows.isEmpty()) {
        return u"no rows"_s;
    }
    return data;
}

QStringList missingColumns(const Recording& recording, const DataRows* data,
                           const QStringList& provided) {
    QStringList missing;
    for (const QString& name : recording.placeholders()) {
        // With null data only the provided names count, so every other placeholder is missing.
        if (!provided.contains(name) && !(data && data->columns.contains(name))) {
            missing.append(name);
        }
    }
    return missing;
}

QStringList missingColumns(const Recording& recording, const DataRows* data) {
    return missingColumns(recording, data, {});
}

} // namespace journey
