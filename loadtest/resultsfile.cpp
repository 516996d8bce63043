/*
 * Writes one run's load records as CSV lines. append() opens the file on first use through open(),
 * which calls create() and, after a failure, stops trying and tells the user once. create() writes
 * the header before any record, either to standard output or to a new file that never replaces one
 * that exists.
 */
#include "resultsfile.h"

#include "failurelog.h"
#include "messagebox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <unistd.h>

using namespace Qt::StringLiterals;

ResultsFile::ResultsFile(QString folder, MessageBox& messages, QString fileName)
    : m_folder(std::move(folder)), m_fileName(std::move(fileName)), m_messages(messages) {}

bool ResultsFile::create() {
    if (m_file.isOpen()) {
        return true;
    }
    if (m_fileName == toStandardOutput) {
        // Standard output is wrapped, not owned: DontCloseHandle keeps the descriptor open when
        // m_file closes, and Unbuffered sends each line out as soon as it is written.
        if (!m_file.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle) ||
            m_file.write(csvLine(LoadRecord::columns())) < 0) {
            m_error = m_file.errorString();
            m_file.close();
            return false;
        }
        return true;
    }
    const QString name =
        !m_fileName.isEmpty()
            ? m_fileName
            : u"%1-%2.csv"_s.arg(QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s),
                                 QString::number(QCoreApplication::applicationPid()));
    m_file.setFileName(m_folder + u'/' + name);
    if (!QDir().mkpath(m_folder)) {
        m_error = u"its folder cannot be made"_s;
        return false;
    }
    // NewOnly fails when the name already exists, so a given fileName never overwrites an earlier
    // run's file.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        m_error = m_file.errorString();
        return false;
    }
    if (m_file.write(csvLine(LoadRecord::columns())) < 0) {
        m_error = m_file.errorString();
        // The file that was just made is removed, so no file is left behind without its header.
        m_file.remove();
        return false;
    }
    return true;
}

bool ResultsFile::open() {
    if (m_file.isOpen()) {
        return true;
    }
    // m_failed keeps the failure to one message: every later append returns here without trying
    // again.
    if (m_failed) {
        return false;
    }
    if (!create()) {
        m_failed = true;
        qCWarning(failureLog) << "results not written to" << m_file.fileName() << ":" << m_error;
        m_messages.show(u"The results of this run cannot be written to \"%1\": %2. The load "
                        u"test goes on."_s.arg(m_file.fileName(), m_error));
        return false;
    }
    return true;
}

void ResultsFile::append(const LoadRecord& record) {
    if (open() && m_file.write(csvLine(record.fields())) < 0) {
        qCWarning(failureLog) << "results line not written to" << m_file.fileName();
    }
}
