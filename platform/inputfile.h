#pragma once

#include <QFile>
#include <QString>

#include <memory>

class InputStream;

// A file opened to be read to its end, whatever it is. A pipe, a FIFO, a socket or a terminal
// (standard input, a shell's `<(...)`) is read as a stream: a read waits for data until the
// writer closes its end. (A QFile there finds no data that has not come yet and takes that
// for the end.) Anything else is read as a QFile, and fails to open as a QFile does.
class InputFile {
public:
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when it cannot be opened: errorString() says why.
    bool open();
    QIODevice& device();
    QString errorString() const;
    // Why reading stopped short of the end (a read that failed); empty when it did not.
    QString readError() const;

private:
    QFile m_file;
    std::unique_ptr<InputStream> m_stream;
    QString m_error;
};
