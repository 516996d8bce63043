#include "inisettingsstore.h"

#include "wholefile.h"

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

// The file's lines, or nothing if it exists but cannot be read. A missing file has none.
std::optional<QStringList> readLines(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return QStringList();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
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
bool takeLock(QLockFile& lock) {
    constexpr qint64 patienceMs = 10000;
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

IniSettingsStore::IniSettingsStore(QString configFolder) : m_folder(std::move(configFolder)) {
    if (m_folder.isEmpty()) {
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    }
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
    const auto lines = readLines(filePath(application));
    if (!lines) {
        return fallback;
    }
    const Place place = find(*lines, section, key);
    if (place.keyLine < 0) {
        return fallback;
    }
    return entry(lines->at(place.keyLine))->value;
}

bool IniSettingsStore::SaveSetting(const QString& application, const QString& section,
                                   const QString& key, const QString& value) {
    const QString path = filePath(application);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QLockFile lock(path + u".lock"_s);
    if (!takeLock(lock)) {
        return false;
    }
    auto lines = readLines(path);
    if (!lines) {
        return false; // never replace a file that could not be read
    }
    const QString line = key + u'=' + encodeValue(value);
    const Place place = find(*lines, section, key);
    if (place.keyLine >= 0) {
        (*lines)[place.keyLine] = line;
    } else if (place.sectionEnd >= 0) {
        lines->insert(place.sectionEnd, line);
    } else {
        if (!lines->isEmpty() && !lines->last().trimmed().isEmpty()) {
            lines->append(QString());
        }
        lines->append(u'[' + section + u']');
        lines->append(line);
    }

    return writeWholeFile(path, lines->join(u'\n').toUtf8() + '\n');
}
