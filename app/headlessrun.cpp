#include "headlessrun.h"

#include "checkbox.h"
#include "clipboard.h"
#include "frmbrowser.h"
#include "headlessoptions.h"
#include "loadstatistics.h"
#include "memorysettingsstore.h"
#include "messagebox.h"
#include "processstarter.h"
#include "program.h"
#include "progressline.h"
#include "report.h"
#include "resultsfile.h"
#include "settingstable.h"
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A message goes to standard error as a line; the run never waits for anyone to read it.
class LineMessages final : public MessageBox {
public:
    explicit LineMessages(ProgressLine& progress) : m_progress(progress) {}

protected:
    void present(const QString& text) override { m_progress.say(u"vantrel: "_s + text); }

private:
    ProgressLine& m_progress;
};

// Nobody reads a clipboard here.
class NoClipboard final : public Clipboard {
public:
    void clear() override {}
    void setImage(const QImage&) override {}
    void setText(const QString&) override {}
};

QtMessageHandler toolkitHandler = nullptr;

void ownMessagesOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArrayView category(context.category ? context.category : "");
    if (type == QtFatalMsg || category.startsWith("vantrel")) {
        toolkitHandler(type, context, message);
    }
}

} // namespace

void keepOnlyOwnMessages() {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        toolkitHandler = qInstallMessageHandler(ownMessagesOnly);
    }
}

int runHeadless(const HeadlessOptions& options, BrowserControl* browser, QTextStream& out,
                QTextStream& err, bool terminal) {
    ProgressLine progress(err, terminal);
    LineMessages messages(progress);

    // The options take the place of the stored settings; the cycle always runs.
    MemorySettingsStore store;
    settings::write(store, settings::linkList, options.list);
    settings::write(store, settings::interval, QString::number(options.delay));
    settings::write(store, settings::cycle, u"1"_s);
    settings::write(store, settings::cache, options.cache ? u"1"_s : u"0"_s);

    QtProcessStarter starter; // no menu here starts a copy
    NoClipboard clipboard;
    Services services{store, starter, clipboard, &messages, ProgramInfo::current()};
    services.resultsFile = options.results;
    services.snapshotFolder = options.snapshots;
    Program program(browser, services);

    // A run whose results cannot be kept is not started.
    if (!program.results().create()) {
        err << "vantrel: cannot write the results file " << program.results().path() << ": "
            << program.results().errorString() << Qt::endl;
        return 2;
    }
    if (!options.snapshots.isEmpty() && !QDir().mkpath(options.snapshots)) {
        err << "vantrel: cannot make the snapshot folder " << options.snapshots << Qt::endl;
        return 2;
    }

    std::vector<LoadRecord> records;
    bool ending = false;
    const auto finish = [&] {
        if (!ending) {
            ending = true;
            program.form().Timer1->stop(); // no further load starts
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    };
    const LoadStatistics& statistics = program.statistics();
    QObject::connect(&statistics, &LoadStatistics::recorded, qApp, [&](const LoadRecord& record) {
        records.push_back(record);
        if (!options.quiet) {
            progress.show(statistics.total());
        }
        if (options.loads && statistics.total().loads >= *options.loads) {
            finish();
        }
    });
    QTimer clock;
    if (!options.quiet) {
        QObject::connect(&clock, &QTimer::timeout, qApp,
                         [&] { progress.show(statistics.total()); });
        clock.start(1000);
    }
    if (options.duration) {
        QTimer::singleShot(std::chrono::seconds(*options.duration), qApp, finish);
    }
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp, finish);

    program.start();
    if (!options.snapshots.isEmpty()) {
        program.form().Snapshots->setValue(1);
    }
    QCoreApplication::exec();

    if (!options.quiet) {
        progress.show(statistics.total(), true);
        progress.end();
        // Standard output may carry the results lines themselves.
        QTextStream& summary = options.results == ResultsFile::toStandardOutput ? err : out;
        summary << report(records, u"text"_s);
        summary.flush();
    }
    const bool anyOk = std::any_of(records.begin(), records.end(), [](const LoadRecord& record) {
        return record.report.outcome == u"ok"_s;
    });
    return anyOk ? 0 : 3;
}
