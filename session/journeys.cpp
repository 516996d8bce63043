/*
 * Finds the journey entries of a site list, reads and checks each recording they name once, checks
 * the recordings against the data rows, and builds each user's lookup of them. read() comes before
 * setData(), whose column check covers the recordings read so far, and lookupFor() serves what
 * both have stored. Without data, every user's lookup shares the recordings read; with data, each
 * user gets copies filled from their own row.
 */
#include "journeys.h"

#include "keynames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace journeys {

std::optional<QString> nameIn(const QString& entry) {
    // The prefix is matched without regard to case and spaces around the entry and the name are
    // dropped: "  Journey: checkout.json " gives "checkout.json", while "journey:" alone gives
    // none.
    const QString trimmed = entry.trimmed();
    if (!trimmed.startsWith(prefix, Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QString name = trimmed.mid(prefix.size()).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString pathOf(const QString& name, const QString& folder) {
    // An absolute name is kept as given; a relative one, subfolders included, is joined to the
    // site list's folder.
    return QDir::isAbsolutePath(name) ? name : QDir(folder).filePath(name);
}

} // namespace journeys

std::variant<journey::Recording, QString> JourneyBook::load(const QString& path) {
    const QFileInfo info(path);
    // Each failure is one line naming the path, which read() puts after the journey's name.
    if (!info.exists()) {
        return u"the recording %1 does not exist"_s.arg(path);
    }
    if (!info.isFile()) {
        return u"the recording %1 is not a regular file"_s.arg(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return u"cannot read the recording %1: %2"_s.arg(path, file.errorString());
    }
    // One byte more than the largest: the reader refuses it as too large.
    return journey::readRecording(file.read(journey::maxRecordingBytes + 1));
}

bool JourneyBook::read(const QStringList& entries, const QString& folder, QString* reason) {
    for (const QString& entry : entries) {
        const std::optional<QString> name = journeys::nameIn(entry);
        // An entry that is no journey is skipped, and a name already read is not read again, so a
        // journey listed twice is read once.
        if (!name || m_recordings.contains(*name)) {
            continue;
        }
        auto read = load(journeys::pathOf(*name, folder));
        // The first recording that fails stops the read; those before it stay stored.
        if (const QString* problem = std::get_if<QString>(&read)) {
            *reason = u"journey %1: %2"_s.arg(*name, *problem);
            return false;
        }
        const journey::Recording& recording = std::get<journey::Recording>(read);
        for (const journey::Step& step : recording.steps) {
            const bool key =
                step.type == journey::StepType::keyDown || step.type == journey::StepType::keyUp;
            // (A key given by the user's values is known only when they are put in.)
            if (key && !step.key.contains(u"{{"_s) && !keyNamed(step.key)) {
                *reason = u"journey %1: step %2 (%3): VanTrel does not know the key %4"_s.arg(
                    *name, QString::number(step.number), step.typeName, step.key);
                return false;
            }
        }
        m_recordings.insert(*name, std::make_shared<const journey::Recording>(
                                       std::move(std::get<journey::Recording>(read))));
    }
    return true;
}

bool JourneyBook::setData(std::optional<journey::DataRows> data, QString* reason) {
    // New data replaces any given before; every recording is then checked, and the first missing a
    // column ends the check with one line.
    m_data = data ? std::make_shared<const journey::DataRows>(std::move(*data)) : nullptr;
    for (auto it = m_recordings.cbegin(); it != m_recordings.cend(); ++it) {
        const QStringList missing = journey::missingColumns(*it.value(), m_data.get());
        if (missing.isEmpty()) {
            continue;
        }
        *reason = m_data
                      ? u"the data file has no column %1 (used by %2)"_s.arg(missing.join(u", "_s),
                                                                             it.key())
                      : u"the journey %1 uses {{%2}}: give the values with --data FILE.csv"_s.arg(
                            it.key(), missing.join(u"}}, {{"_s));
        return false;
    }
    return true;
}

Session::JourneyLookup JourneyBook::lookupFor(int user) const {
    // Each user's recordings with its row's values, made once.
    auto made = std::make_shared<QHash<QString, Session::Journey>>();
    for (auto it = m_recordings.cbegin(); it != m_recordings.cend(); ++it) {
        // Without data the shared recording serves as both written and run; with data each one is
        // filled from row rowFor(user).
        auto run = m_data ? std::make_shared<const journey::Recording>(
                                journey::withRow(*it.value(), m_data->rowFor(user)))
                          : it.value();
        made->insert(it.key(), {it.value(), run});
    }
    // The lambda holds the table through a shared pointer, so it stays usable after the book
    // itself is gone.
    return [made](const QString& name) -> std::variant<Session::Journey, QString> {
        const auto found = made->constFind(name);
        // A name not read before the run gives a reason to report rather than a journey.
        if (found == made->constEnd()) {
            return u"the journey %1 was not read before the run"_s.arg(name);
        }
        return *found;
    };
}
