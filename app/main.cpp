#include "childprocesses.h"
#include "clipboard.h"
#include "commandline.h"
#include "copiesrun.h"
#include "engineenvironment.h"
#include "enginepage.h"
#include "headlessoptions.h"
#include "headlessrun.h"
#include "inisettingsstore.h"
#include "processstarter.h"
#include "program.h"
#include "terminationsignals.h"
#include "viewdriver.h"
#include "webenginebrowser.h"

#include <QApplication>
#include <QIODevice>
#include <QTextStream>
#include <QWebEngineView>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A descriptor 0, 1 or 2 that whoever started the program left closed is opened on
// /dev/null, so that no file, pipe or socket the program opens takes its number (the results
// and the summary would go into it). Opened for reading only: a write to standard output or
// error still fails, and is said, as it would on the closed descriptor.
void holdStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int opened = ::open("/dev/null", O_RDONLY); // the lowest free number: this one
        if (opened > fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// What went to standard output is out by now. A write there that failed (a full disk, a
// closed descriptor) fails the run as lines that could not be written do, and is said.
int outputWritten(QTextStream& out, QTextStream& err, int code) {
    out.flush();
    if (out.status() == QTextStream::Ok) {
        return code;
    }
    err << "vantrel: cannot write to standard output: " << out.device()->errorString() << Qt::endl;
    return code == exitcode::refused ? code : exitcode::unwritten;
}

// A user's browser of a run without a window: an engine page shown in a view on the
// offscreen screen, as the window shows it, so that the engine paints it (a page it does not
// paint has no first or largest contentful paint and shifts no layout). A load closes once
// its page has painted; where pictures are wanted, once that frame has reached the view.
UserBrowser userBrowser(bool pictures, bool paint, QObject* parent) {
    auto* page = new EnginePage(parent);
    if (!paint) {
        page->page(); // the engine starts now, before the run does
        return {page, {}};
    }
    auto* view = new QWebEngineView;
    view->resize(1024, 768); // a common screen's size: what the page lays out for
    QObject::connect(page, &QObject::destroyed, view, &QObject::deleteLater);
    QObject::connect(page, &EnginePage::pageMade, view, &QWebEngineView::setPage);
    page->setPaintWanted(true);
    page->setPicturesWanted(pictures);
    page->setDriver(new ViewDriver(*page, *view)); // journeys' input goes through the view
    page->page();                                  // the engine starts now, before the run does
    view->show();
    if (!pictures) {
        return {page, {}};
    }
    return {page, [view] { return view->grab().toImage(); }};
}

// A load test without a window: one copy in this process on the offscreen screen (no display
// needed), with its users, or several copies, each a process of its own.
int headless(int& argc, char** argv, const QStringList& arguments) {
    // A run asked to stop while it starts ends as cleanly as one asked later.
    TerminationSignals::catchEarly();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto parsed = parseHeadless(arguments);
    if (const QString* problem = std::get_if<QString>(&parsed)) {
        err << "vantrel: " << *problem << Qt::endl;
        return exitcode::refused;
    }
    const HeadlessOptions& options = std::get<HeadlessOptions>(parsed);
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    keepOnlyOwnMessages();
    if (options.copies > 1) {
        QCoreApplication application(argc, argv);
        return outputWritten(
            out, err, runCopies(options, ProgramInfo::current().executable(), out, err, terminal));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool pictures = !options.snapshots.isEmpty();
    engineenvironment::prepare();
    childprocesses::adoptOrphans();
    int code = exitcode::finished;
    {
        QApplication application(argc, argv); // for the views the engine paints in
        QCoreApplication::setApplicationName(u"VanTrel"_s);
        const bool paint = options.paint || pictures;
        code = runHeadless(
            options,
            [pictures, paint](int, QObject* parent) {
                return userBrowser(pictures, paint, parent);
            },
            out, err, terminal);
    }
    // The engine is done with its helpers: they end with the run, not after it.
    childprocesses::endAll(std::chrono::seconds(1));
    return outputWritten(out, err, code);
}

} // namespace

int main(int argc, char* argv[]) {
    holdStandardDescriptors();
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    if (!arguments.isEmpty() && arguments.first() == u"--headless"_s) {
        return headless(argc, argv, arguments.mid(1));
    }
    if (!arguments.isEmpty()) {
        // The rest of the command line needs no display and no browser engine.
        QCoreApplication application(argc, argv);
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
        QTextStream out(stdout);
        QTextStream err(stderr);
        return outputWritten(
            out, err, runCommandLine(QCoreApplication::arguments().mid(1), out, err).value_or(0));
    }
    engineenvironment::prepare();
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
