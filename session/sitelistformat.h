#pragma once

#include "sitelistlimit.h"

#include <QByteArray>
#include <QStringList>

// The site list file: plain text, one address per line, each line ending in CR LF.
namespace sitelistformat {

// The entries a file's text holds, at most `limit` of them.
QStringList parse(const QString& text, int limit = maxSiteListEntries);

// The file's text for the entries: each entry verbatim on its own line, except an entry
// that would not read back the same (one holding a comma or a line end, or starting with a
// blank, a double quote or a byte order mark), which is written in double quotes with its
// own double quotes doubled. Whatever the entries, parse(format(entries)) == entries.
QString format(const QStringList& entries);

} // namespace sitelistformat
