/*
 * Writes one run's results as a CSV file through a raw file descriptor. create() opens a new file,
 * or takes standard output, and writes the header line; append() then writes one record's line at
 * a time. Both go through write(), which loops until the whole line is out and, on failure, cuts
 * the file back to m_size, the length of the whole lines written so far. append() fails until
 * create() has succeeded, and a second create() on an open file does nothing.
 */
#include "resultsfile.h"

#include "csv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Every line the file gets reads back: its address and its reason, at three bytes a character
// at most (a doubled quote is two), and its numbers stay well within what the reader takes.
static_assert(3 * (LoadRecord::maxAddressChars + LoadRecord::maxErrorChars) + (64 << 10) <
              csv::Reader::maxLineBytes);

ResultsFile::ResultsFile(QString path) : m_path(std::move(path)) {}

ResultsFile::~ResultsFile() {
    // Standard output, or any descriptor up to stderr, is left open; -1 also fails this test.
    if (m_fd > STDERR_FILENO) {
        ::close(m_fd);
    }
}

// The name is the UTC start time to the millisecond, a dash and the process id; only a copy above
// 0 adds a dash and its number, so copy 0 and the default give the same name.
QString ResultsFile::newPath(const QString& folder, int copy) {
    QString name = QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd-HHmmss-zzz"_s) + u'-' +
                   QString::number(QCoreApplication::applicationPid());
    if (copy > 0) {
        name += u'-' + QString::number(copy);
    }
    return folder + u"/results/"_s + name + u".csv"_s;
}

QString ResultsFile::path() const {
    return m_path == toStandardOutput ? u"standard output"_s : m_path;
}

bool ResultsFile::create() {
    if (isOpen()) {
        return true;
    }
    if (m_path == toStandardOutput) {
        m_fd = STDOUT_FILENO;
    } else {
        const QString folder = QFileInfo(m_path).absolutePath();
        if (!QDir().mkpath(folder)) {
            m_error = u"its folder %1 cannot be made"_s.arg(folder);
            return false;
        }
        // O_EXCL makes the open fail where the path already exists, so an earlier file is never
        // overwritten; O_CLOEXEC keeps the descriptor out of child processes.
        m_fd = ::open(QFile::encodeName(m_path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    // A file whose header cannot be written is closed and removed, so no file without a header
    // stays behind; standard output is only given up.
    if (!write(csv::line(LoadRecord::columns()))) {
        if (m_fd > STDERR_FILENO) {
            ::close(m_fd);
            QFile::remove(m_path);
        }
        m_fd = -1;
        return false;
    }
    return true;
}

bool ResultsFile::append(const LoadRecord& record) {
    if (!isOpen()) {
        m_error = u"the file is not open"_s;
        return false;
    }
    return write(csv::line(record.fields()));
}

bool ResultsFile::write(const QByteArray& line) {
    qint64 done = 0;
    while (done < line.size()) {
        const ssize_t written =
            ::write(m_fd, line.constData() + done, static_cast<size_t>(line.size() - done));
        // Interrupted before anything was written: the same bytes are tried again.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes no bytes without an error is reported as a full disk (ENOSPC).
        if (written <= 0) {
            m_error = QString::fromLocal8Bit(std::strerror(written < 0 ? errno : ENOSPC));
            // Whatever of the line went out is taken back: the file ends with a whole line.
            if (done > 0 && m_fd != STDOUT_FILENO && ::ftruncate(m_fd, m_size) == 0) {
                ::lseek(m_fd, m_size, SEEK_SET);
            }
            return false;
        }
        done += written;
    }
    // m_size grows only by whole lines, so it is always the offset a failed write truncates back
    // to.
    m_size += done;
    return true;
}
