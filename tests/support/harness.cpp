/*
 * Builds the whole program on the harness's temporary folder: it creates the program folder, opens
 * a recording store on the given or the harness's own config folder and, with no control given,
 * wraps a new FakeBrowser in a control that owns it. Test files then go into the program folder or
 * beside it.
 */
#include "harness.h"

#include "browsercontrol.h"

#include <QDir>
#include <QFile>

Harness::Harness(BrowserControl* browser, const QString& config) {
    QDir().mkpath(programFolder());
    store = std::make_unique<RecordingStore>(config.isEmpty() ? configFolder() : config);
    if (!browser) {
        fakeBrowser = new FakeBrowser;
        browser = new BrowserControl(*fakeBrowser);
        // Parenting the fake to the control means Qt deletes the fake with the control, so the
        // harness keeps only a plain pointer to it.
        fakeBrowser->setParent(browser);
        browser->setFocusPolicy(Qt::StrongFocus);
    }
    program = std::make_unique<Program>(
        browser, Services{*store, starter, clipboard, &messages,
                          ProgramInfo{programFolder(), QStringLiteral("vantrel")}, &opener});
}

namespace {
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}
} // namespace

void Harness::writeFile(const QString& name, const QByteArray& bytes) const {
    write(programFolder() + QLatin1Char('/') + name, bytes);
}

QString Harness::writeOutsideFile(const QString& name, const QByteArray& bytes) const {
    const QString path = folder.path() + QLatin1Char('/') + name;
    write(path, bytes);
    return path;
}
