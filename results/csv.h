#pragma once

#include <QByteArray>
#include <QStringList>

#include <deque>

class QIODevice;

// CSV as RFC 4180 has it, the one codec of the results file and the report: a field holding a
// comma, a double quote, a CR or an LF is written in double quotes with its quotes doubled;
// every line ends in CR LF.
namespace csv {

QString field(const QString& text);
QByteArray line(const QStringList& fields);

// Reads records from a device as they come, holding no more than one record at a time. A
// quoted field may run over line ends, but only a few: a quote that does not close within
// `maxLinesPerRecord` lines is taken to be a stray one, and the record ends at its first line.
// A caller that finds a record spanning several lines to be no record calls resync(): reading
// goes on from the record's second line, so that one stray quote costs one line.
class Reader {
public:
    explicit Reader(QIODevice& device) : m_device(device) {}

    struct Record {
        QStringList fields;
        qint64 line = 0;  // where it starts, from 1
        int lines = 0;    // the physical lines it spans
        bool cut = false; // a line of it was longer than maxLineBytes: its rest is lost
    };
    // The next record; false at the end.
    bool next(Record& record);
    void resync();

    static constexpr int maxLinesPerRecord = 8;
    // A line longer than this is cut there (and the record it is in says so): the results
    // file's writer keeps every line well below it.
    static constexpr qint64 maxLineBytes = qint64(8) << 20;

private:
    struct Line {
        QByteArray bytes;
        qint64 number = 0;
        bool cut = false;
    };
    bool nextLine(Line& line);

    QIODevice& m_device;
    qint64 m_lineNumber = 0;       // lines taken from the device
    std::deque<Line> m_pushedBack; // lines to read again, after a resync
    std::deque<Line> m_lastLines;  // the lines of the last record
};

} // namespace csv
