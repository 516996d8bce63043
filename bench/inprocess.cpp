// In-process figures: opening a 32767-address site list, and taking one 640 x 480 snapshot
// of a real page. Prints one line per figure: name, median milliseconds, runs.
#include "browsercontrol.h"
#include "clipboard.h"
#include "engineenvironment.h"
#include "frmbrowser.h"
#include "inisettingsstore.h"
#include "messagebox.h"
#include "processstarter.h"
#include "program.h"
#include "snapshot.h"
#include "webenginebrowser.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes the element at index size/2 after sorting, so with an even count it is the upper of the
// two middle values (of 4 values, index 2). The vector must not be empty; each caller reports only
// after its runs have pushed times.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One line such as "capture_640x480 12.34 21": the name, the median in milliseconds to two
// decimals and the number of runs. It is flushed at once so a process reading the pipe sees it
// before the program ends.
void report(const char* name, const std::vector<double>& ms) {
    std::printf("%s %.2f %zu\n", name, median(ms), ms.size());
    std::fflush(stdout);
}

// Drops every message, so no dialog waits for a user during the timed runs.
class NoMessages final : public MessageBox {
public:
    void show(const QString&) override {}
};

} // namespace

int main(int argc, char* argv[]) {
    engineenvironment::prepare();
    QApplication application(argc, argv);
    const QString page = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    QTemporaryDir folder;
    IniSettingsStore store(folder.path() + QStringLiteral("/config"));
    QtProcessStarter starter;
    QtClipboard clipboard;
    NoMessages messages;
    auto* browser = new WebEngineBrowser;
    // The settings, the program folder and the site list all live in the temporary folder, which
    // is removed when folder goes out of scope at the end of main.
    Program program(browser, {store, starter, clipboard, &messages,
                              ProgramInfo{folder.path(), QStringLiteral("vantrel")}});
    FrmBrowser& form = program.form();

    QFile list(folder.path() + QStringLiteral("/links.txt"));
    if (!list.open(QIODevice::WriteOnly)) {
        return 1;
    }
    // i % 97 spreads the 32767 addresses over 97 sections, each with its own page number; every
    // line ends in CR LF.
    for (int i = 0; i < 32767; ++i) {
        list.write("http://127.0.0.1:8080/site/section-" + QByteArray::number(i % 97) + "/page-" +
                   QByteArray::number(i) + ".html\r\n");
    }
    list.close();

    std::vector<double> loads;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        form.mOpen->trigger();
        // nsecsElapsed divided by 1e6 keeps fractions of a millisecond. Only the trigger call is
        // inside the timer.
        loads.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Exit code 2 when the address box does not hold exactly 32767 entries after the runs, so no
    // figure is printed for a list that was not wholly taken in.
    if (form.cboAddress->count() != 32767) {
        return 2;
    }
    report("sitelist_open_32767", loads);

    if (page.isEmpty()) {
        return 0;
    }
    form.cboAddress->clear();
    form.show();
    form.resize(800, 600);
    QApplication::processEvents();
    // These sizes are in twips, the unit the snapshot's canvas is worked out in: 9610 - 10 = 9600
    // wide and 7980 - 765 - 15 = 7200 high, which at 15 twips to a pixel is the 640 x 480 canvas
    // the figure is named after.
    form.WebControl->setWidth(9610);
    form.WebControl->setHeight(7980);
    bool loaded = false;
    // loaded becomes true on the browser's DownloadComplete. The loop below waits for it for up to
    // 20000 ms, waking at least every 50 ms, and the captures are measured even if the page never
    // completed.
    QObject::connect(browser, &BrowserControl::DownloadComplete, [&] { loaded = true; });
    form.cboAddress->setEditText(page);
    browser->Navigate(page);
    QElapsedTimer wait;
    wait.start();
    while (!loaded && wait.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::vector<double> captures;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        program.snapshot().dosnapshot();
        captures.push_back(timer.nsecsElapsed() / 1e6);
        // Events are handled between runs, so work queued by one capture is done before the next
        // one's timer starts.
        QApplication::processEvents();
    }
    report("capture_640x480", captures);
    return 0;
}
