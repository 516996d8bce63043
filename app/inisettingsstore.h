#pragma once

#include "settingsstore.h"

#include <QString>

// The settings store as INI files in the user's config folder: <folder>/<App>/<App>.ini,
// sections and keys as INI groups and keys. Names match without regard to letter case, also
// in a file written by hand in another case. A write takes a lock shared by every copy of the
// program, reads the file afresh, changes one line and replaces the file atomically, so ten
// copies writing at once lose nothing and a reader never sees half a file. Lines the store
// does not understand are kept as they are.
class IniSettingsStore final : public SettingsStore {
public:
    // `configFolder` defaults to $XDG_CONFIG_HOME, or ~/.config.
    explicit IniSettingsStore(QString configFolder = QString());

    QString GetSetting(const QString& application, const QString& section, const QString& key,
                       const QString& fallback) const override;
    bool SaveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override;

    QString filePath(const QString& application) const;

private:
    QString m_folder;
};
