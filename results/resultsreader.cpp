#include "resultsreader.h"

#include "csv.h"

#include <QBuffer>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The columns a record must have.
const QStringList required = {u"time"_s, u"address"_s, u"outcome"_s, u"ms"_s};

// Where each known column stands in the file's header; -1 where it is missing.
struct Layout {
    int width = 0;       // the fields of a record
    std::vector<int> at; // by the index of the column in LoadRecord::columns()

    static std::optional<Layout> of(const QStringList& header) {
        const QStringList& columns = LoadRecord::columns();
        for (const QString& name : required) {
            if (!header.contains(name)) {
                return std::nullopt;
            }
        }
        Layout layout;
        layout.width = static_cast<int>(header.size());
        for (const QString& column : columns) {
            layout.at.push_back(static_cast<int>(header.indexOf(column)));
        }
        return layout;
    }
    QStringView field(const QStringList& fields, int column) const {
        const int index = at[static_cast<std::size_t>(column)];
        return index < 0 ? QStringView() : QStringView(fields[index]);
    }
};

// A field that must be a finite number within [least, most], or empty.
struct Numbers {
    bool ok = true;

    std::optional<double> real(QStringView text, double least, double most) {
        if (text.isEmpty()) {
            return std::nullopt;
        }
        bool read = false;
        const double value = text.toDouble(&read);
        if (!read || !std::isfinite(value) || value < least || value > most) {
            ok = false;
            return std::nullopt;
        }
        return value;
    }
    std::optional<qint64> whole(QStringView text, qint64 least, qint64 most) {
        if (text.isEmpty()) {
            return std::nullopt;
        }
        bool read = false;
        const qint64 value = text.toLongLong(&read);
        if (!read || value < least || value > most) {
            ok = false;
            return std::nullopt;
        }
        return value;
    }
};

// Far beyond any load and any page: a figure outside is not a measurement.
constexpr double maxMs = 1e10;
constexpr qint64 maxBytes = qint64(1) << 50;
constexpr qint64 maxCount = 1'000'000'000;
constexpr double maxScore = 1e6;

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
    enum Column {
        time,
        address,
        outcome,
        status,
        seconds,
        ms,
        ttfb,
        dom,
        load,
        bytes,
        busy,
        error,
        user,
        fcp,
        lcp,
        cls,
        requests,
        failedRequests,
        resourceBytes
    };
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
        const auto startMs = fromIsoTime(layout->field(fields, time));
        const auto outcomeRead = outcomeFromName(layout->field(fields, outcome));
        Numbers n;
        record.status = n.whole(layout->field(fields, status), 100, 999);
        record.seconds = n.whole(layout->field(fields, seconds), -32768, 32767);
        const auto msRead = n.whole(layout->field(fields, ms), 0, qint64(maxMs));
        record.ttfbMs = n.real(layout->field(fields, ttfb), 0, maxMs);
        record.domMs = n.real(layout->field(fields, dom), 0, maxMs);
        record.loadMs = n.real(layout->field(fields, load), 0, maxMs);
        record.bytes = n.whole(layout->field(fields, bytes), 0, maxBytes);
        record.hostBusy = n.real(layout->field(fields, busy), 0, 100);
        record.user = n.whole(layout->field(fields, user), 1, std::numeric_limits<int>::max());
        record.fcpMs = n.real(layout->field(fields, fcp), 0, maxMs);
        record.lcpMs = n.real(layout->field(fields, lcp), 0, maxMs);
        record.cls = n.real(layout->field(fields, cls), 0, maxScore);
        record.requests = n.whole(layout->field(fields, requests), 0, maxCount);
        record.failedRequests = n.whole(layout->field(fields, failedRequests), 0, maxCount);
        record.resourceBytes = n.whole(layout->field(fields, resourceBytes), 0, maxBytes);
        if (!startMs || !outcomeRead || !msRead || !n.ok) {
            bad(u"a time, an outcome or a number does not read"_s);
            continue;
        }
        record.startMs = *startMs;
        record.outcome = *outcomeRead;
        record.ms = *msRead;
        record.address = layout->field(fields, address).toString();
        record.error = layout->field(fields, error).toString();
        ++m_records;
        m_take(std::move(record));
    }
}
