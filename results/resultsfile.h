#pragma once

#include "loadrecord.h"

#include <QString>

// The results of one run of one copy: a CSV file of its own, with a header line. Each line is
// written through at once, so that a program that is killed keeps every line it wrote, and
// whole or not at all: a write that fails halfway (a full disk) is taken back, so that no half
// line stays to merge with the next. The file is never one that existed before.
class ResultsFile {
public:
    // "-": standard output, where a collector (a container's log, say) takes the lines.
    explicit ResultsFile(QString path);
    ~ResultsFile();
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    static constexpr QLatin1StringView toStandardOutput{"-"};
    // A new file's path under the folder's results/, named by the start time and the process
    // id (and `copy`, for one of several copies), so that runs and copies never share one.
    static QString newPath(const QString& folder, int copy = 0);

    // Makes the file with its header line, and its folder if need be. False when it cannot
    // be made: errorString() says why.
    bool create();
    bool isOpen() const { return m_fd >= 0; }
    // Writes the record's line; false when it could not be written whole.
    bool append(const LoadRecord& record);

    // The file's path, or "standard output".
    QString path() const;
    QString errorString() const { return m_error; }

private:
    bool write(const QByteArray& line);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0; // the bytes of whole lines written
    QString m_error;
};
