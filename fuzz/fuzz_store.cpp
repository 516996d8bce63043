// libFuzzer target: any bytes as the settings file. Reading gives a value or the default,
// and a value written is read back, whatever the file held before.
#include "inisettingsstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    IniSettingsStore store(folder.path());
    const QString path = store.filePath(QStringLiteral("Tarnwell"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const QString section = QStringLiteral("Tarnwell");
    store.GetSetting(section, section, QStringLiteral("Cycle"), QStringLiteral("0"));
    const QString value =
        QString::fromUtf8(reinterpret_cast<const char*>(data),
                          static_cast<qsizetype>(std::min<std::size_t>(size, 40)));
    if (!store.SaveSetting(section, QStringLiteral("vantrel"), QStringLiteral("Width"), value)) {
        std::abort();
    }
    if (store.GetSetting(section, QStringLiteral("VANTREL"), QStringLiteral("width"), {}) !=
        value) {
        std::abort();
    }
    return 0;
}
