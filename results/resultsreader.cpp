#include "resultsreader.h"

#include "csv.h"
#include "resultscolumns.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace {

// Where each column of the table stands in the file's header; -1 where it is missing.
struct Layout {
    int width = 0;       // the fields of a record
    std::vector<int> at; // by the index of the column in resultsColumns()

    static std::optional<Layout> of(const QStringList& header) {
        Layout layout;
        layout.width = static_cast<int>(header.size());
        for (const ResultsColumn& column : resultsColumns()) {
            const int index = static_cast<int>(header.indexOf(column.name));
            if (index < 0 && column.required) {
                return std::nullopt;
            }
            layout.at.push_back(index);
        }
        return layout;
    }
    QStringView field(const QStringList& fields, std::size_t column) const {
        const int index = at[column];
        return index < 0 ? QStringView() : QStringView(fields[index]);
    }
};

} // namespace

void ResultsReader::problem(const QString& name, qint64 line, const QString& what) {
    ++m_badLines;
    if (m_problems.size() < maxProblemsKept) {
        // One substitution: a file name may hold %1 itself.
        m_problems.append(u"%1:%2: %3"_s.arg(name, QString::number(line), what));
    }
}

void ResultsReader::read(const QByteArray& bytes, const QString& name) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    read(buffer, name);
}

void ResultsReader::read(QIODevice& device, const QString& name) {
    // A file without a header is taken to have this version's columns.
    std::optional<Layout> layout = Layout::of(LoadRecord::columns());
    csv::Reader reader(device);
    csv::Reader::Record row;
    const std::vector<ResultsColumn>& columns = resultsColumns();
    while (reader.next(row)) {
        QStringList& fields = row.fields;
        if (row.line == 1 && !fields.isEmpty() && fields.first().startsWith(QChar(0xFEFF))) {
            fields.first().remove(0, 1);
        }
        if (fields.size() == 1 && fields.first().isEmpty()) {
            continue; // an empty line
        }
        const auto bad = [&](const QString& what) {
            if (row.lines > 1) {
                reader.resync(); // a stray quote: the lines after this one are read again
            }
            problem(name, row.line, what);
        };
        if (row.cut) {
            bad(u"a line longer than %1 MiB, which no results line is"_s.arg(
                csv::Reader::maxLineBytes >> 20));
            continue;
        }
        if (fields.contains(u"time"_s) && fields.contains(u"outcome"_s)) {
            if (auto found = Layout::of(fields)) {
                layout = std::move(found);
                continue;
            }
        }
        if (fields.size() != layout->width) {
            bad(u"%1 fields where a record has %2"_s.arg(fields.size()).arg(layout->width));
            continue;
        }
        LoadRecord record;
        bool read = true;
        for (std::size_t column = 0; read && column < columns.size(); ++column) {
            read = columns[column].read(layout->field(fields, column), record);
        }
        if (!read) {
            bad(u"a time, an outcome or a number does not read"_s);
            continue;
        }
        ++m_records;
        m_take(std::move(record));
    }
}
