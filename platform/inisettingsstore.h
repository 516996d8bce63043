#pragma once

#include "settingsstore.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

// The settings store as INI files in the user's config folder: <folder>/<App>/<App>.ini,
// sections and keys as INI groups and keys. Names match without regard to letter case, also
// in a file written by hand in another case. A write takes a lock shared by every copy of the
// program, reads the file afresh, changes one line and replaces the file atomically, so ten
// copies writing at once lose nothing and a reader never sees half a file. Lines the store
// does not understand, and those it does not change, are kept byte for byte. Only a regular
// file of at most a few megabytes is read (a FIFO would block, /dev/zero never ends).
//
// A write waits for the lock a few tenths of a second at most: a copy of the program that was
// stopped while it held the lock must not freeze this one's window. A value that could not be
// written then is kept, read back by GetSetting, and written as soon as the lock is free (a
// lock whose holder is gone is taken over); whatever is still kept when the store ends is
// written then.
class IniSettingsStore final : public SettingsStore {
public:
    // `configFolder` defaults to $XDG_CONFIG_HOME, or ~/.config.
    explicit IniSettingsStore(QString configFolder = QString());
    ~IniSettingsStore() override;
    IniSettingsStore(const IniSettingsStore&) = delete;
    IniSettingsStore& operator=(const IniSettingsStore&) = delete;

    QString GetSetting(const QString& application, const QString& section, const QString& key,
                       const QString& fallback) const override;
    bool SaveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override;

    QString filePath(const QString& application) const;
    // Values waiting for the lock.
    int pending() const { return static_cast<int>(m_pending.size()); }

private:
    struct Write {
        QString application, section, key, value;
    };
    // Writes what waits, in order: busy while the lock cannot be had within `patienceMs`.
    enum class Flush { written, busy, failed };
    Flush flush(qint64 patienceMs);

    QString m_folder;
    std::vector<Write> m_pending;
    std::unique_ptr<QTimer> m_retry;
};
