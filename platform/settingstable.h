#pragma once

#include "settingsstore.h"

#include <QString>

// One value the program keeps in the settings store: where it is read and written, its key,
// and the default that a read gives when it is absent.
struct Setting {
    QString section;      // read here
    QString writeSection; // written here
    QString key;
    QString fallback;
};

// Every value the program keeps, all under one application name.
namespace settings {

inline const QString application = QStringLiteral("Tarnwell");
inline const QString mainSection = QStringLiteral("Tarnwell");
// The window size is read under "VanTrel" and written under "Vantrel". The store matches
// names without regard to letter case, so both spellings reach the same entries; the program
// has always written them so, and files of earlier runs hold them so.
inline const QString sizeSectionRead = QStringLiteral("VanTrel");
inline const QString sizeSectionWrite = QStringLiteral("Vantrel");

// Where the executable lives (never read by the program).
inline const Setting location{QStringLiteral("Application"), QStringLiteral("Application"),
                              QStringLiteral("VanTrel"), QString()};
// The window's outer size in twips, one blank before the digits.
inline const Setting height{sizeSectionRead, sizeSectionWrite, QStringLiteral("Height"),
                            QStringLiteral("7185")};
inline const Setting width{sizeSectionRead, sizeSectionWrite, QStringLiteral("Width"),
                           QStringLiteral("9600")};
// The site list's name, the delay and the cycle switch, as the window shows them.
inline const Setting linkList{mainSection, mainSection, QStringLiteral("Linklist"),
                              QStringLiteral("links.txt")};
inline const Setting interval{mainSection, mainSection, QStringLiteral("Interval"),
                              QStringLiteral("15")};
inline const Setting cycle{mainSection, mainSection, QStringLiteral("Cycle"), QStringLiteral("0")};
// "Tools > Use Browser Cache": "1" keeps the engine's HTTP cache (a returning visitor).
inline const Setting cache{mainSection, mainSection, QStringLiteral("Cache"), QStringLiteral("0")};

inline QString read(const SettingsStore& store, const Setting& setting) {
    return store.GetSetting(application, setting.section, setting.key, setting.fallback);
}
// With a default of the caller's (tests tell an absent value from the program's default).
inline QString read(const SettingsStore& store, const Setting& setting, const QString& fallback) {
    return store.GetSetting(application, setting.section, setting.key, fallback);
}
inline bool write(SettingsStore& store, const Setting& setting, const QString& value) {
    return store.SaveSetting(application, setting.writeSection, setting.key, value);
}

} // namespace settings
