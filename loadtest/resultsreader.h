#pragma once

#include "loadrecord.h"

#include <QString>
#include <QStringList>

#include <vector>

// Reads results files as the program writes them, from one copy or from many on many
// machines. A line that is not a record (a wrong number of fields, a time or a number that
// does not read) is reported with its file and line number and skipped.
struct ResultsReading {
    std::vector<LoadRecord> records;
    QStringList problems; // "FILE:LINE: what is wrong"
};

ResultsReading readResults(const QString& path, const QByteArray& bytes);
// The fields of each CSV line (RFC 4180), with the line number where each starts.
std::vector<std::pair<int, QStringList>> parseCsv(const QByteArray& bytes);
