#include "inisettingsstore.h"

#include "failurelog.h"
#include "wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

std::optional<QString> sectionName(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    }
    return std::nullopt;
}

// A key line: "key=value", the value quoted when it has to be.
struct Entry {
    QString key;
    QString value;
};

QString decodeValue(const QString& raw) {
    const QString text = raw.trimmed();
    if (!text.startsWith(u'"')) {
        return text;
    }
    QString value;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            break;
        }
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            value += next == u'n' ? u'\n' : next == u'r' ? u'\r' : next == u't' ? u'\t' : next;
        } else {
            value += c;
        }
    }
    return value;
}

QString encodeValue(const QString& value) {
    const bool plain = value.isEmpty() ||
                       (value.trimmed() == value && !value.startsWith(u'"') &&
                        !value.contains(u'\\') && !value.contains(u'\n') && !value.contains(u'\r'));
    if (plain) {
        return value;
    }
    QString quoted = u"\""_s;
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c == u'\n') {
            quoted += u"\\n"_s;
        } else if (c == u'\r') {
            quoted += u"\\r"_s;
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

std::optional<Entry> entry(const QString& line) {
    const qsizetype equals = line.indexOf(u'=');
    if (equals <= 0 || sectionName(line) || line.trimmed().startsWith(u';') ||
        line.trimmed().startsWith(u'#')) {
        return std::nullopt;
    }
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty()) {
        return std::nullopt;
    }
    return Entry{key, decodeValue(line.mid(equals + 1))};
}

// Far more than the program ever writes; a larger file is not the program's.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

// The file's lines as their bytes (a CR before the LF stays part of its line), or nothing if
// it exists but cannot be read whole: not a regular file, too large, or unreadable. A missing
// file has none.
std::optional<QList<QByteArray>> readLines(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return QList<QByteArray>();
    }
    if (!info.isFile() || info.size() > maxFileBytes) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes) {
        return std::nullopt;
    }
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// Names and values are matched as text; bytes that are not UTF-8 only ever stand in lines
// the store leaves alone.
QStringList asText(const QList<QByteArray>& lines) {
    QStringList text;
    text.reserve(lines.size());
    for (const QByteArray& line : lines) {
        text.append(QString::fromUtf8(line));
    }
    return text;
}

// Where the key stands (its line), or where a new key of the section goes (after the
// section's last key line), or -1 when no such section exists.
struct Place {
    qsizetype keyLine = -1;
    qsizetype sectionEnd = -1;
};

Place find(const QStringList& lines, const QString& section, const QString& key) {
    Place place;
    bool inMatch = false; // in a section of that name (any of them, if it stands twice)
    bool inFirst = false; // in the first one, where new keys go
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines.at(i))) {
            inMatch = sameName(*name, section);
            inFirst = inMatch && place.sectionEnd < 0;
            if (inFirst) {
                place.sectionEnd = i + 1;
            }
            continue;
        }
        const auto found = inMatch ? entry(lines.at(i)) : std::nullopt;
        if (!found) {
            continue;
        }
        if (place.keyLine < 0 && sameName(found->key, key)) {
            place.keyLine = i;
        }
        if (inFirst) {
            place.sectionEnd = i + 1;
        }
    }
    return place;
}

// QLockFile's own wait sleeps ever longer between tries (up to seconds), so among several
// copies writing at once a waiting one can miss every moment the lock is free. Trying again
// after a few milliseconds, with a little jitter, shares the lock fairly.
bool takeLock(QLockFile& lock, qint64 patienceMs) {
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::PermissionError || lock.error() == QLockFile::UnknownError ||
            waited.elapsed() > patienceMs) {
            return false;
        }
        QThread::msleep(2 + QRandomGenerator::global()->bounded(6));
    }
    return true;
}

} // namespace

// How long a write on the user-interface thread may wait for the lock, and how long the last
// writes may wait when the store ends.
constexpr qint64 writePatienceMs = 200;
constexpr qint64 finalPatienceMs = 10000;

IniSettingsStore::IniSettingsStore(QString configFolder)
    : m_folder(std::move(configFolder)), m_retry(std::make_unique<QTimer>()) {
    if (m_folder.isEmpty()) {
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
    m_retry->setInterval(250);
    QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] {
        if (flush(0) != Flush::busy) {
            m_retry->stop();
        }
    });
}

IniSettingsStore::~IniSettingsStore() {
    flush(finalPatienceMs);
}

// The application's folder and file are found whatever the case of their names; a new
// one is made with the name as given.
QString IniSettingsStore::filePath(const QString& application) const {
    const auto entry = [](const QDir& dir, const QString& name, QDir::Filters filters) {
        if (dir.exists(name)) {
            return name;
        }
        for (const QString& found : dir.entryList(filters | QDir::Hidden)) {
            if (sameName(found, name)) {
                return found;
            }
        }
        return name;
    };
    const QDir folder(m_folder + u'/' + entry(QDir(m_folder), application, QDir::Dirs));
    return folder.path() + u'/' + entry(folder, application + u".ini"_s, QDir::Files);
}

QString IniSettingsStore::GetSetting(const QString& application, const QString& section,
                                     const QString& key, const QString& fallback) const {
    // A value still waiting for the lock is the one in force.
    for (auto write = m_pending.crbegin(); write != m_pending.crend(); ++write) {
        if (sameName(write->application, application) && sameName(write->section, section) &&
            sameName(write->key, key)) {
            return write->value;
        }
    }
    const auto lines = readLines(filePath(application));
    if (!lines) {
        return fallback;
    }
    const QStringList text = asText(*lines);
    const Place place = find(text, section, key);
    if (place.keyLine < 0) {
        return fallback;
    }
    return entry(text.at(place.keyLine))->value;
}

bool IniSettingsStore::SaveSetting(const QString& application, const QString& section,
                                   const QString& key, const QString& value) {
    m_pending.push_back({application, section, key, value});
    if (m_retry->isActive()) {
        return true; // the lock is busy: the value is written with those before it
    }
    switch (flush(writePatienceMs)) {
    case Flush::written:
        return true;
    case Flush::busy:
        if (QCoreApplication::instance()) {
            m_retry->start();
        }
        return true;
    case Flush::failed:
        break;
    }
    return false;
}

IniSettingsStore::Flush IniSettingsStore::flush(qint64 patienceMs) {
    while (!m_pending.empty()) {
        const QString application = m_pending.front().application;
        const QString path = filePath(application);
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            qCWarning(failureLog) << "settings: cannot make the folder of" << path;
            m_pending.clear(); // nothing can ever be written there
            return Flush::failed;
        }
        QLockFile lock(path + u".lock"_s);
        if (!takeLock(lock, patienceMs)) {
            if (lock.error() == QLockFile::LockFailedError) {
                return Flush::busy;
            }
            qCWarning(failureLog) << "settings: cannot lock" << path << lock.error();
            m_pending.clear();
            return Flush::failed;
        }
        auto lines = readLines(path);
        if (!lines) {
            qCWarning(failureLog) << "settings: cannot read" << path << "whole; not written";
            m_pending.clear(); // never replace a file that could not be read whole
            return Flush::failed;
        }
        // Every value of that file that waits goes in with this one write.
        bool changed = false;
        for (auto write = m_pending.begin(); write != m_pending.end();) {
            if (!sameName(write->application, application)) {
                ++write;
                continue;
            }
            const QString line = write->key + u'=' + encodeValue(write->value);
            const Place place = find(asText(*lines), write->section, write->key);
            if (place.keyLine >= 0) {
                QByteArray& old = (*lines)[place.keyLine];
                // Writing the value the file holds changes nothing, not even its bytes.
                if (entry(QString::fromUtf8(old))->value != write->value) {
                    old = line.toUtf8() + (old.endsWith('\r') ? "\r" : "");
                    changed = true;
                }
            } else if (place.sectionEnd >= 0) {
                lines->insert(place.sectionEnd, line.toUtf8());
                changed = true;
            } else {
                if (!lines->isEmpty() && !lines->last().trimmed().isEmpty()) {
                    lines->append(QByteArray());
                }
                lines->append('[' + write->section.toUtf8() + ']');
                lines->append(line.toUtf8());
                changed = true;
            }
            write = m_pending.erase(write);
        }
        QString reason;
        if (changed && !writeWholeFile(path, lines->join('\n') + '\n', &reason)) {
            qCWarning(failureLog) << "settings: cannot write" << path << ":" << reason;
            return Flush::failed;
        }
    }
    return Flush::written;
}
