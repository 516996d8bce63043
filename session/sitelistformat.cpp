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
// The line ends in text[from, to): CR LF, a lone LF and a lone CR each end one line.
int lineEnds(const QString& text, qsizetype from, qsizetype to) {
    int count = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))) {
            ++count;
        }
    }
    return count;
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
QStringList parse(const QString& text, int limit, QList<SplitLine>* split) {
    QStringList entries;
    qsizetype at = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const qsizetype end = text.size();
    // The line under way: where it starts, its number, and the entries it gave so far.
    qsizetype lineStart = at;
    int line = 1;
    int lineNumber = 1;
    int onLine = 0;
    const auto lineEnded = [&](qsizetype lineEnd) {
        if (split && onLine > 1) {
            split->append({lineNumber, onLine, text.mid(lineStart, lineEnd - lineStart)});
        }
        onLine = 0;
    };
    while (at < end && entries.size() < limit) {
        while (at < end && isBlank(text.at(at))) {
            ++at;
        }
        if (at == end) {
            break;
        }
        QString field;
        if (text.at(at) == u'"') {
            const qsizetype opening = at;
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
            line += lineEnds(text, opening, at);
        } else {
            const qsizetype start = at;
            while (at < end && text.at(at) != u',' && !isLineEnd(text.at(at))) {
                ++at;
            }
            field = text.mid(start, at - start);
        }
        entries.append(field);
        ++onLine;
        if (at < end) {
            const bool endsLine = isLineEnd(text.at(at));
            if (endsLine) {
                lineEnded(at);
                ++line;
            }
            if (text.at(at) == u'\r' && at + 1 < end && text.at(at + 1) == u'\n') {
                ++at;
            }
            ++at; // the delimiter
            if (endsLine) {
                lineStart = at;
                lineNumber = line;
            }
        }
    }
    lineEnded(at);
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

namespace {
// Every password of user information ("user:password@host") replaced by ***, wherever it
// stands between slashes: read from the text alone, so that an entry that makes no address
// keeps no password in clear either.
QString withPasswordMasked(const QString& entry) {
    QStringList parts = entry.split(u'/');
    for (QString& part : parts) {
        qsizetype end = 0;
        while (end < part.size() && part.at(end) != u'?' && part.at(end) != u'#') {
            ++end;
        }
        const qsizetype at = QStringView(part).first(end).lastIndexOf(u'@');
        const qsizetype colon = part.indexOf(u':');
        if (colon >= 0 && colon < at) {
            part = part.left(colon + 1) + u"***"_s + part.mid(at);
        }
    }
    return parts.join(u'/');
}

QString escaped(char32_t c) {
    switch (c) {
    case U'\t':
        return u"\\t"_s;
    case U'\r':
        return u"\\r"_s;
    case U'\n':
        return u"\\n"_s;
    default:
        break;
    }
    if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
        return u"\\x%1"_s.arg(static_cast<uint>(c), 2, 16, QChar(u'0'));
    }
    // Bytes that were no text, and what a terminal does not print as itself (format
    // characters such as a change of writing direction, unassigned and private ones).
    if (c == 0xFFFD || !QChar::isPrint(c)) {
        return u"\\u{%1}"_s.arg(static_cast<uint>(c), 0, 16);
    }
    return QString::fromUcs4(&c, 1);
}
} // namespace

QString shown(const QString& entry, int most) {
    const QList<uint> characters = withPasswordMasked(entry).toUcs4();
    QString text;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        if (i == most) {
            text += u"..."_s;
            break;
        }
        text += escaped(characters.at(i));
    }
    return text;
}

} // namespace sitelistformat
