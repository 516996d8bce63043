#pragma once

#include "loadrecord.h"

#include <QFile>
#include <QString>

class MessageBox;

// The results of one run of one copy: a CSV file of its own, by default under the program
// folder's results/ and named by the start time and the process id, so that copies never
// share one. It is made at the first load unless made before; each line is written through
// at once, so a program that is killed keeps every line it wrote. A file that cannot be
// written is said once, and the load test goes on.
class ResultsFile {
public:
    // `fileName` empty: a new name from the start time and the process id; "-": standard
    // output, where a collector (a container's log, say) takes the lines.
    ResultsFile(QString folder, MessageBox& messages, QString fileName = {});

    static constexpr QLatin1StringView toStandardOutput{"-"};

    // Makes the file with its header line. Never replaces a file that exists. Says nothing
    // when it fails: errorString() tells why.
    bool create();
    void append(const LoadRecord& record);
    // The file's path, once it is made or tried.
    QString path() const {
        return m_fileName == toStandardOutput ? QStringLiteral("standard output")
                                              : m_file.fileName();
    }
    QString errorString() const { return m_error; }

private:
    bool open();

    QString m_folder;
    QString m_fileName;
    MessageBox& m_messages;
    QFile m_file;
    QString m_error;
    bool m_failed = false;
};
