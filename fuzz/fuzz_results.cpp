// libFuzzer target: any bytes as a results file. The reader must not crash, hang or take
// numbers that are not finite ones in their range; every record it takes must be written by the
// program's own writer and read back the same.
#include "csv.h"
#include "loadrecord.h"
#include "resultsreader.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {
bool finite(const std::optional<double>& value) {
    return !value || (std::isfinite(*value) && *value >= 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QList<LoadRecord> records;
    ResultsReader reader([&records](LoadRecord&& record) { records.append(std::move(record)); });
    reader.read(bytes, QStringLiteral("fuzz.csv"));
    QByteArray written = csv::line(LoadRecord::columns());
    for (const LoadRecord& record : records) {
        if (record.ms < 0 || !finite(record.ttfbMs) || !finite(record.domMs) ||
            !finite(record.loadMs) || !finite(record.hostBusy) ||
            (record.bytes && *record.bytes < 0)) {
            std::abort();
        }
        written += csv::line(record.fields());
    }
    QList<LoadRecord> again;
    ResultsReader second([&again](LoadRecord&& record) { again.append(std::move(record)); });
    second.read(written, QStringLiteral("again.csv"));
    if (second.badLines() != 0 || again.size() != records.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (again[i].fields() != records[i].fields()) {
            std::abort();
        }
    }
    return 0;
}
