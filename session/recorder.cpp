/*
 * Counts each closed load, appends its line to any results file, and adds it to the report even
 * when the line was not written.
 */
#include "recorder.h"

#include "failurelog.h"
#include "report.h"
#include "resultsfile.h"

Recorder::Recorder(ResultsFile* file, Report& report, QObject* parent)
    : QObject(parent), m_file(file), m_report(report) {}

void Recorder::take(const LoadRecord& record) {
    ++m_recorded;
    if (m_file) {
        // A file not yet open is created first; a failed create counts as unwritten.
        const bool written = (m_file->isOpen() || m_file->create()) && m_file->append(record);
        if (!written) {
            ++m_unwritten;
            qCWarning(failureLog) << "results line not written to" << m_file->path() << ":"
                                  << m_file->errorString();
            if (!m_said) {
                m_said = true;
                emit writeFailed(m_file->path(), m_file->errorString());
            }
        }
    }
    m_report.add(record);
}
