#include "wholefile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes to what is at `path` as it is, without making or replacing anything. False, with
// `reason` set, when it cannot be opened or written. Unset when it turns out to be a regular
// file (it took the place of what was there), which is replaced as any other is.
std::optional<bool> writeStream(const QString& path, const QByteArray& bytes, QString* reason,
                                bool waitForReader) {
    const auto fail = [reason] {
        if (reason) {
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        }
        return false;
    };
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CLOEXEC | O_NOCTTY | (waitForReader ? 0 : O_NONBLOCK));
    if (fd < 0) {
        if (errno == ENXIO && reason) { // a FIFO that nothing reads
            *reason = QStringLiteral("no program reads from it");
            return false;
        }
        return fail();
    }
    // Opened: the writes themselves wait for the reader, as any writer's do.
    if (!waitForReader) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    struct stat status = {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            const bool failed = fail();
            ::close(fd);
            return failed;
        }
        done += written;
    }
    return ::close(fd) == 0 || errno == EINTR || fail();
}

} // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason,
                    bool waitForReader) {
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode) &&
        !S_ISDIR(status.st_mode)) {
        if (const std::optional<bool> written = writeStream(path, bytes, reason, waitForReader)) {
            return *written;
        }
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    const auto fail = [&file, reason] {
        if (reason) {
            *reason = file.errorString();
        }
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) {
        return fail();
    }
    // A short write must not be committed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const bool failed = fail();
        file.cancelWriting();
        return failed;
    }
    return file.commit() || fail();
}
