/*
 * Stamps each load with the current UTC time, then hands it to the results file and to the
 * statistics.
 */
#include "loadrecorder.h"

#include "loadstatistics.h"
#include "resultsfile.h"

#include <QDateTime>

void LoadRecorder::record(const LoadReport& report, std::optional<int> seconds) {
    const LoadRecord record{QDateTime::currentDateTimeUtc(), report, seconds};
    m_file.append(record);
    m_statistics.add(record);
}
