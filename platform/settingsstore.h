#pragma once

#include <QString>

// The per-user settings store: text values addressed by application, section and key,
// names matched without regard to letter case.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual QString GetSetting(const QString& application, const QString& section,
                               const QString& key, const QString& fallback) const = 0;
    // Returns false if the value could not be stored.
    virtual bool SaveSetting(const QString& application, const QString& section, const QString& key,
                             const QString& value) = 0;
};
