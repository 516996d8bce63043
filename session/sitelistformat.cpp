#include "sitelistformat.h"

using namespace Qt::StringLiterals;

namespace sitelistformat {

namespace {
bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}
} // namespace

// The file is a sequence of fields; each becomes one entry, in file order.
// - A field ends at a comma or a line end, and the delimiter is consumed. CR LF, a lone LF
//   and a lone CR each end a line.
// - Blanks (spaces and tabs) before a field are skipped. Blanks after an unquoted field
//   belong to it: the entry is the text up to the delimiter.
// - A field that starts with a double quote runs to the next lone double quote, across
//   commas and line ends; two double quotes in a row inside it stand for one. Whatever
//   stands between the closing quote and the next delimiter is dropped. A quote that never
//   closes runs to the end of the file.
// - A double quote inside an unquoted field is an ordinary character.
// - An empty field gives an empty entry: a blank line, two commas in a row, and a comma
//   directly before a line end (the empty field after it).
// - The last field may end at the end of the file; a line end, comma or blanks that end
//   the file add nothing more.
// - A UTF-8 byte order mark at the start is not part of the first field.
QStringList parse(const QString& text, int limit) {
    QStringList entries;
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype end = text.size();
    while (at < end && entries.size() < limit) {
        while (at < end && isBlank(text.at(at))) {
            ++at;
        }
        if (at == end) {
            break;
        }
        QString field;
        if (text.at(at) == u'"') {
            ++at;
            while (at < end) {
                const QChar c = text.at(at++);
                if (c == u'"') {
                    if (at < end && text.at(at) == u'"') {
                        field += c;
                        ++at;
                        continue;
                    }
                    break;
                }
                field += c;
            }
            while (at < end && text.at(at) != u',' && !isLineEnd(text.at(at))) {
                ++at;
            }
        } else {
            const qsizetype start = at;
            while (at < end && text.at(at) != u',' && !isLineEnd(text.at(at))) {
                ++at;
            }
            field = text.mid(start, at - start);
        }
        if (at < end) {
            if (text.at(at) == u'\r' && at + 1 < end && text.at(at + 1) == u'\n') {
                ++at;
            }
            ++at; // the delimiter
        }
        entries.append(field);
    }
    return entries;
}

QString format(const QStringList& entries) {
    QString text;
    for (const QString& entry : entries) {
        const bool quote = entry.contains(u',') || entry.contains(u'\r') || entry.contains(u'\n') ||
                           (!entry.isEmpty() && (isBlank(entry.front()) || entry.front() == u'"' ||
                                                 entry.front() == QChar(0xFEFF)));
        if (quote) {
            text += u'"' + QString(entry).replace(u"\""_s, u"\"\""_s) + u'"';
        } else {
            text += entry;
        }
        text += u"\r\n"_s;
    }
    return text;
}

} // namespace sitelistformat
