#pragma once

#include "loadreport.h"

#include <optional>

class LoadStatistics;
class ResultsFile;

// Keeps every load: a line in the results file and a sample in the live statistics.
class LoadRecorder {
public:
    LoadRecorder(ResultsFile& file, LoadStatistics& statistics)
        : m_file(file), m_statistics(statistics) {}

    // `seconds` is the load time the window showed, none for a load cut off.
    void record(const LoadReport& report, std::optional<int> seconds);

private:
    ResultsFile& m_file;
    LoadStatistics& m_statistics;
};
