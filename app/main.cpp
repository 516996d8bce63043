#include "clipboard.h"
#include "inisettingsstore.h"
#include "processstarter.h"
#include "program.h"
#include "webenginebrowser.h"

#include <QApplication>

int main(int argc, char* argv[]) {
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
