#pragma once

#include "settingsstore.h"

#include <QString>

#include <map>

// Settings that live as long as the run: nothing is read from the user's store, nothing is
// written to it. Names match without regard to letter case, as in the stored settings.
class MemorySettingsStore final : public SettingsStore {
public:
    QString GetSetting(const QString& application, const QString& section, const QString& key,
                       const QString& fallback) const override {
        const auto found = m_values.find(name(application, section, key));
        return found == m_values.end() ? fallback : found->second;
    }
    bool SaveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override {
        m_values[name(application, section, key)] = value;
        return true;
    }

private:
    static QString name(const QString& application, const QString& section, const QString& key) {
        return (application + QLatin1Char('\n') + section + QLatin1Char('\n') + key).toCaseFolded();
    }

    std::map<QString, QString> m_values;
};
