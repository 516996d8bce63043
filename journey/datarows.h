#pragma once

#include "recording.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <variant>

class QIODevice;

namespace journey {

// The rows of a --data file: a CSV file (RFC 4180, the first line the column names, UTF-8, a
// byte order mark allowed) whose row k (from 0) is user k+1's, wrapping: user u takes row
// (u-1) % rows.
struct DataRows {
    QStringList columns;
    QList<QStringList> rows;
    // Column name to value for user `user` (from 1); empty when there are no rows.
    QHash<QString, QString> rowFor(int user) const;
};

// Reads the whole file. Column names are trimmed of blanks (a placeholder's name is); values
// are kept as they are. Empty lines are skipped. Errors: "no header line", "no rows", "line 4
// has 3 fields, the header 2", "column 2 has no name", "column user is named twice", "line 9 is
// longer than 8 MiB".
std::variant<DataRows, QString> readDataRows(QIODevice& device);

// The placeholders a recording names that the data lacks (empty = none; no data: every one);
// a run is refused over them: "the data file has no column password (used by checkout.json)".
QStringList missingColumns(const Recording& recording, const DataRows* data);
// The same, where the names in `provided` are filled in by the runner itself ({{base}}).
QStringList missingColumns(const Recording& recording, const DataRows* data,
                           const QStringList& provided);

} // namespace journey
