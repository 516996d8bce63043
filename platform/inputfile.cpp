/*
 * Decides by stat how a path is read: a FIFO, socket or character device is opened with open(2)
 * and read through InputStream, anything else through QFile. InputStream reads with blocking
 * read(2), retries on EINTR, waits in poll on EAGAIN, and records strerror when a read fails.
 * device() hands out whichever was opened, and errorString() and readError() report the stream's
 * own messages before QFile's.
 */
#include "inputfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

// A descriptor read until its writer is done. atEnd() is true only once a read has found
// the end (or failed), not while no data has come yet.
class InputStream final : public QIODevice {
public:
    explicit InputStream(int fd) : m_fd(fd) { QIODevice::open(QIODevice::ReadOnly); }
    ~InputStream() override { ::close(m_fd); }

    const QString& readError() const { return m_readError; }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 size) override {
        // A read returning 0 (the writer closed its end) or failing sets m_ended; from then on
        // readData returns 0 and atEnd() turns true.
        while (!m_ended && size > 0) { // (Qt also asks for no bytes: that finds no end)
            const ssize_t got = ::read(m_fd, data, static_cast<size_t>(size));
            if (got > 0) {
                return got;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // A descriptor left non-blocking by whoever made it: wait for data.
                pollfd ready = {m_fd, POLLIN, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            if (got < 0) {
                m_readError = QString::fromLocal8Bit(std::strerror(errno));
            }
            m_ended = true;
        }
        return 0;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    int m_fd;
    bool m_ended = false;
    QString m_readError;
};

namespace {

bool isStream(const QString& path) {
    struct stat status = {};
    // stat follows symbolic links, so a link to a FIFO is read as a stream; a failed stat leaves
    // the path to QFile, which reports its own error.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || S_ISCHR(status.st_mode));
}

} // namespace

InputFile::InputFile(const QString& path) : m_file(path) {}

InputFile::~InputFile() = default;

bool InputFile::open() {
    if (!isStream(m_file.fileName())) {
        return m_file.open(QIODevice::ReadOnly);
    }
    const int fd =
        ::open(QFile::encodeName(m_file.fileName()).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_stream = std::make_unique<InputStream>(fd);
    return true;
}

QIODevice& InputFile::device() {
    return m_stream ? *m_stream : static_cast<QIODevice&>(m_file);
}

QString InputFile::errorString() const {
    // m_error is set only when the stream open fails; otherwise QFile's message stands.
    return m_error.isEmpty() ? m_file.errorString() : m_error;
}

QString InputFile::readError() const {
    if (m_stream) {
        return m_stream->readError();
    }
    // For a QFile only a read error counts; an error left from opening is not reported here.
    return m_file.error() == QFileDevice::ReadError ? m_file.errorString() : QString();
}
