#pragma once

#include "sitelistlimit.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The site list file: plain text, one address per line, each line ending in CR LF.
namespace sitelistformat {

// A line of the file that gave several entries: a comma outside double quotes ends a field,
// so that an address holding one (`?ids=1,2`) is read as two entries unless it is quoted.
struct SplitLine {
    int line = 0;    // counted from 1
    int entries = 0; // the entries it gave
    QString text;    // the line as the file holds it
};

// The entries a file's text holds, at most `limit` of them. Where `split` is given, the lines
// that gave several entries are added to it.
QStringList parse(const QString& text, int limit = maxSiteListEntries,
                  QList<SplitLine>* split = nullptr);

// The file's text for the entries: each entry verbatim on its own line, except an entry
// that would not read back the same (one holding a comma or a line end, or starting with a
// blank, a double quote or a byte order mark), which is written in double quotes with its
// own double quotes doubled. Whatever the entries, parse(format(entries)) == entries.
QString format(const QStringList& entries);

// An entry as a message names it: a password in it masked as the results file masks it
// ("***"), every character a terminal would not print escaped (\t, \x1b, \u{fffd} for bytes
// that were no text), and cut after `most` characters ("...").
QString shown(const QString& entry, int most = 80);

} // namespace sitelistformat
