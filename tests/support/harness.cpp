#include "harness.h"

#include <QDir>
#include <QFile>

Harness::Harness(BrowserControl* browser, const QString& config) {
    QDir().mkpath(programFolder());
    store = std::make_unique<RecordingStore>(config.isEmpty() ? configFolder() : config);
    if (!browser) {
        fakeBrowser = new FakeBrowser;
        browser = fakeBrowser;
    }
    program = std::make_unique<Program>(
        browser, Services{*store, starter, clipboard, &messages,
                          ProgramInfo{programFolder(), QStringLiteral("vantrel")}});
}

void Harness::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile file(programFolder() + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}
