/*
 * Builds the standard-error notes about how the site list was read, taken from what
 * HeadlessOptions collected: entries that gave no address, and lines split into several entries at
 * a comma. Each note is left out when its list is empty. Each note gives the total count, names at
 * most the first three items, and ends with ", ..." when more remain.
 */
#include "headlessoptions.h"
#include "headlessrun.h"

using namespace Qt::StringLiterals;

namespace {

// The entries of the list that make no address, the first few by name.
QString skippedLine(const QStringList& skipped) {
    constexpr int named = 3;
    QStringList quoted;
    // mid(0, 3) takes at most three entries and returns the whole list when it is shorter. With 5
    // skipped entries the line says (5), quotes three and ends with ", ...".
    for (const QString& entry : skipped.mid(0, named)) {
        quoted.append(u"\"%1\""_s.arg(sitelistformat::shown(entry)));
    }
    QString line =
        u"vantrel: site list entries that make no address, skipped (%1): %2"_s.arg(skipped.size())
            .arg(quoted.join(u", "_s));
    if (skipped.size() > named) {
        line += u", ..."_s;
    }
    return line;
}

// The lines of the list read as several entries, the first few by number.
QString splitLine(const QList<sitelistformat::SplitLine>& split) {
    constexpr int named = 3;
    QStringList lines;
    for (const sitelistformat::SplitLine& line : split.mid(0, named)) {
        lines.append(u"line %1 as %2 entries: \"%3\""_s.arg(line.line)
                         .arg(line.entries)
                         .arg(sitelistformat::shown(line.text)));
    }
    QString text =
        u"vantrel: site list lines read as several entries at a comma (%1): %2"_s.arg(split.size())
            .arg(lines.join(u", "_s));
    if (split.size() > named) {
        text += u", ..."_s;
    }
    // This hint is added to every split note, whatever the count.
    return text + u"; an address that holds a comma is read whole in double quotes"_s;
}

} // namespace

QStringList siteListNotes(const HeadlessOptions& options) {
    QStringList notes;
    if (!options.skipped.isEmpty()) {
        notes.append(skippedLine(options.skipped));
    }
    if (!options.split.isEmpty()) {
        notes.append(splitLine(options.split));
    }
    return notes;
}
