#pragma once

#include "loadrecord.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// One column of the results file: its name in the header line, how a record writes its field,
// and how a field reads back into a record.
struct ResultsColumn {
    QString name;
    // Every record has it: a header line without it is none of a results file.
    bool required = false;
    // The record's field; empty where the value does not exist.
    std::function<QString(const LoadRecord&)> write;
    // Sets the record's value from the field (empty where the value does not exist, or where
    // the file has no such column); false when the field does not read: a time or an outcome
    // that is none, a number that is not a finite one in its range.
    std::function<bool(QStringView, LoadRecord&)> read;
};

// The results file's columns, in the order it writes them: the one table that the header
// line, the writer and the reader go by. A later version adds its columns at the end; the
// reader finds each column by its name, so that the files of earlier versions, with fewer
// columns, read as they did.
const std::vector<ResultsColumn>& resultsColumns();
