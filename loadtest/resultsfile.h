#pragma once

#include "loadrecord.h"

#include <QFile>
#include <QString>

class MessageBox;

// The results of one run of one copy: a CSV file of its own under the program folder's
// results/, named by the start time and the process id, so that copies never share one. It
// is made at the first load; each line is written through at once, so a program that is
// killed keeps every line it wrote. A file that cannot be written is said once, and the
// load test goes on.
class ResultsFile {
public:
    ResultsFile(QString folder, MessageBox& messages);

    void append(const LoadRecord& record);
    // The file's path, once it is made.
    QString path() const { return m_file.fileName(); }

private:
    bool open();

    QString m_folder;
    MessageBox& m_messages;
    QFile m_file;
    bool m_failed = false;
};
