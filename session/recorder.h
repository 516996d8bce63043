#pragma once

#include "loadrecord.h"

#include <QObject>
#include <QString>

class Report;
class ResultsFile;

// Keeps every load that closes: a line in the results file and its figures in the run's
// report (and so its statistics). A line that cannot be written is counted; the first such
// failure is said once, at once.
class Recorder : public QObject {
    Q_OBJECT
public:
    // `file` may be null (no file is kept); an unopened file is made at the first load.
    Recorder(ResultsFile* file, Report& report, QObject* parent = nullptr);

    void take(const LoadRecord& record);

    qint64 recorded() const { return m_recorded; }
    // Lines that could not be written.
    qint64 unwritten() const { return m_unwritten; }
    ResultsFile* file() const { return m_file; }

signals:
    // The first line that could not be written, and why; said once a run.
    void writeFailed(const QString& path, const QString& reason);

private:
    ResultsFile* m_file;
    Report& m_report;
    qint64 m_recorded = 0;
    qint64 m_unwritten = 0;
    bool m_said = false;
};
