#include "csv.h"

#include <QIODevice>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace csv {

QString field(const QString& text) {
    const bool quote =
        text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!quote) {
        return text;
    }
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

QByteArray line(const QStringList& fields) {
    QByteArray bytes;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            bytes += ',';
        }
        bytes += field(fields.at(i)).toUtf8();
    }
    return bytes + "\r\n";
}

bool Reader::nextLine(Line& line) {
    if (!m_pushedBack.empty()) {
        line = std::move(m_pushedBack.front());
        m_pushedBack.pop_front();
        return true;
    }
    // Read in pieces, so that a short line costs no more memory than it holds.
    constexpr qint64 piece = 64 * 1024;
    line.bytes.clear();
    line.cut = false;
    while (!line.bytes.endsWith('\n') && !m_device.atEnd()) {
        const qint64 room = maxLineBytes - line.bytes.size();
        if (room <= 0) {
            // A line cut at the limit: the rest of it is dropped.
            line.cut = true;
            QByteArray rest;
            do {
                rest = m_device.readLine(piece + 1);
            } while (!rest.isEmpty() && !rest.endsWith('\n'));
            break;
        }
        // readLine(n) reads n - 1 bytes at most.
        const QByteArray read = m_device.readLine(std::min(room, piece) + 1);
        if (read.isEmpty()) {
            break;
        }
        line.bytes += read;
    }
    if (line.bytes.isEmpty()) {
        return false;
    }
    line.number = ++m_lineNumber;
    return true;
}

namespace {
// Parses a line into fields, going on with the last field (quoted or not) of the line before;
// returns whether it ended inside a quoted field. A double quote starts a quoted field only at
// the field's start; elsewhere it is an ordinary character.
bool parse(const QString& text, QStringList& fields, QString& field, bool quoted) {
    bool fieldStart = !quoted && field.isEmpty();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && fieldStart) {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            fieldStart = true;
            continue;
        } else if (c == u'\r' || c == u'\n') {
            // The line's end (CR LF, LF or a lone CR) outside quotes.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) != u'\n') {
                field += c; // a lone CR inside a line is data, as a quoting writer keeps it
            }
        } else {
            field += c;
        }
        fieldStart = false;
    }
    return quoted;
}
} // namespace

bool Reader::next(Record& record) {
    record.fields.clear();
    m_lastLines.clear();
    Line line;
    if (!nextLine(line)) {
        return false;
    }
    record.line = line.number;
    m_lastLines.push_back(line);
    QString field;
    bool quoted = parse(QString::fromUtf8(line.bytes), record.fields, field, false);
    while (quoted && static_cast<int>(m_lastLines.size()) < maxLinesPerRecord && nextLine(line)) {
        m_lastLines.push_back(line);
        quoted = parse(QString::fromUtf8(line.bytes), record.fields, field, true);
    }
    if (quoted && m_lastLines.size() > 1) {
        // A quote that does not close: the record is its first line alone.
        resync();
        record.fields.clear();
        field.clear();
        parse(QString::fromUtf8(m_lastLines.front().bytes), record.fields, field, false);
        while (field.endsWith(u'\n') || field.endsWith(u'\r')) {
            field.chop(1);
        }
    }
    record.fields.append(field);
    record.lines = static_cast<int>(m_lastLines.size());
    record.cut = std::any_of(m_lastLines.begin(), m_lastLines.end(),
                             [](const Line& each) { return each.cut; });
    return true;
}

void Reader::resync() {
    while (m_lastLines.size() > 1) {
        m_pushedBack.push_front(std::move(m_lastLines.back()));
        m_lastLines.pop_back();
    }
}

} // namespace csv
