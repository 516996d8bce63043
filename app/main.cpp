#include "clipboard.h"
#include "commandline.h"
#include "inisettingsstore.h"
#include "processstarter.h"
#include "program.h"
#include "webenginebrowser.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc > 1) {
        // The command line needs no display and no browser engine.
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return runCommandLine(QCoreApplication::arguments().mid(1), out, err).value_or(0);
    }
    WebEngineBrowser::prepareEnvironment();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VanTrel"));

    IniSettingsStore store;
    QtProcessStarter starter;
    QtClipboard clipboard;
    Program program(new WebEngineBrowser,
                    {store, starter, clipboard, nullptr, ProgramInfo::current()});
    program.start();
    return QApplication::exec();
}
