#pragma once

#include "datarows.h"
#include "recording.h"
#include "session.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Journeys in a site list: an entry "journey:NAME" names a recording (Chrome DevTools
// Recorder's JSON), NAME an absolute path as given, any other name in the folder of the site
// list that holds it.
namespace journeys {

inline constexpr QLatin1StringView prefix{"journey:"};

// The recording's name an entry gives, when it is a journey entry.
std::optional<QString> nameIn(const QString& entry);
// Where the recording of `name` is, for a site list in `folder`.
QString pathOf(const QString& name, const QString& folder);

} // namespace journeys

// The journeys of a run: every recording its site list names, read and checked before anything
// loads, and the rows of its data file, one per user.
class JourneyBook {
public:
    // Reads the recordings the entries name. False with one line of why, naming the entry.
    bool read(const QStringList& entries, const QString& folder, QString* reason);
    // The users' rows; false where a recording names a column the data lacks, or where
    // recordings name columns and no data is given.
    bool setData(std::optional<journey::DataRows> data, QString* reason);
    bool empty() const { return m_recordings.isEmpty(); }
    int count() const { return static_cast<int>(m_recordings.size()); }
    // The journeys as user `user` (from 1) runs them: row `user`'s values put in.
    Session::JourneyLookup lookupFor(int user) const;
    // Reads a recording from its file: why not, where it cannot.
    static std::variant<journey::Recording, QString> load(const QString& path);

private:
    QHash<QString, std::shared_ptr<const journey::Recording>> m_recordings;
    std::shared_ptr<const journey::DataRows> m_data;
};
