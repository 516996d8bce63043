#pragma once

#include "loadreport.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One load as the results file keeps it: when it ended, what the browser reported, and the
// whole seconds the window showed for it (none for a load cut off).
struct LoadRecord {
    QDateTime time; // UTC
    LoadReport report;
    std::optional<int> seconds;

    // The results file's columns, in order.
    static QStringList columns();
    // The record's fields as the file writes them; empty where a value does not exist.
    QStringList fields() const;
};

// One line of CSV (RFC 4180): fields holding a comma, a quote or a line end are quoted,
// their quotes doubled; the line ends in CR LF.
QByteArray csvLine(const QStringList& fields);
