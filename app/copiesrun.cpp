#include "copiesrun.h"

#include "pacedrun.h"

#include "headlessoptions.h"
#include "headlessrun.h"
#include "loadstatistics.h"
#include "metricsserver.h"
#include "programinfo.h"
#include "progressline.h"
#include "report.h"
#include "resultsfile.h"
#include "resultsreader.h"
#include "runtiming.h"
#include "terminationsignals.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <numeric>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The lines a copy has written so far, read as they come: only whole lines are taken.
class ResultsTail {
public:
    explicit ResultsTail(QString path) : m_path(std::move(path)) {}

    std::vector<LoadRecord> readNew() {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(m_offset)) {
            return {};
        }
        m_pending += file.readAll();
        m_offset = file.pos();
        const qsizetype end = m_pending.lastIndexOf('\n') + 1;
        if (end == 0) {
            return {};
        }
        std::vector<LoadRecord> records;
        ResultsReader reader(
            [&records](LoadRecord&& record) { records.push_back(std::move(record)); });
        reader.read(m_pending.left(end), m_path);
        m_pending.remove(0, end);
        return records;
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    qint64 m_offset = 0;
    QByteArray m_pending;
};

struct Copy {
    std::unique_ptr<QProcess> process;
    ResultsTail results;
    bool ended = false;
    bool refused = false;      // did not run: ended with 2 (it could not make its results file,
                               // say), or could not be started
    int failedCode = 0;        // ended with a code no run of its own ends with, or too late
    bool endedEarly = false;   // ended with 6: a signal ended it before it was done
    bool unwritten = false;    // ended with 5: lines of its results file could not be written
    qint64 unwrittenLines = 0; // ... as many as it said
    QByteArray said = {};      // what it said on standard error, up to a line's end
    std::optional<StartCounts> starts = {}; // at a rate, the starts it asked and dropped
};

// The copy's messages, each a line on this program's standard error as it comes. A copy that
// could not write lines of its results file says how many: they are counted for the summary.
// A copy ended early by a signal is named; when this program had the signal too, its own
// summary says it for every copy.
void hear(Copy& copy, int number, bool signalled, ProgressLine& progress, bool last) {
    copy.said += copy.process->readAllStandardError();
    qsizetype end = 0;
    while ((end = copy.said.indexOf('\n')) >= 0 || (last && !copy.said.isEmpty())) {
        const QString line = QString::fromLocal8Bit(end < 0 ? copy.said : copy.said.left(end));
        copy.said.remove(0, end < 0 ? copy.said.size() : end + 1);
        copy.unwrittenLines += unwrittenIn(line).value_or(0);
        if (const auto starts = startsIn(line)) {
            copy.starts = starts; // said in the summary, for all copies together
            continue;
        }
        if (const auto early = runtiming::earlyEndIn(line)) {
            if (!signalled) {
                progress.say(u"vantrel: copy %1 %2"_s.arg(QString::number(number), *early));
            }
            continue;
        }
        progress.say(line);
    }
}

QString defaultResults(int index) {
    return ResultsFile::newPath(ProgramInfo::current().folder, index);
}

} // namespace

int runCopies(const HeadlessOptions& given, const QString& executable, QTextStream& out,
              QTextStream& err, bool terminal) {
    ProgressLine progress(err, terminal);
    // Every copy starts at one moment: the one given, or one chosen far enough ahead for every
    // copy to be ready by then.
    HeadlessOptions options = given;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!options.startAt) {
        options.startAt = now.addMSecs(runtiming::copiesLead(options.copies).count());
    }
    const runtiming::Start start = runtiming::plan(options.startAt, options.duration, now);
    if (start.tooLate) {
        progress.say(runtiming::tooLateLine(start.lateMs, *options.duration, *options.startAt));
        return exitcode::tooLate;
    }
    std::optional<int> endedBy; // the signal that ended this program's run, if one did
    QDateTime endedAt;
    AddressStatistics total;
    std::vector<Copy> copies;
    int running = 0;
    const auto allEnded = [&] {
        if (--running == 0) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    };

    // This program serves the figures of every copy, read from their results files as they
    // grow; the copies serve none.
    const std::unique_ptr<RunMetrics> metrics = RunMetrics::serve(options.metrics, err);
    if (options.metrics && !metrics) {
        return exitcode::refused;
    }
    // A signal from here on ends every copy.
    TerminationSignals termination;
    const QString folder =
        QFileInfo(options.results.isEmpty() ? defaultResults(1) : options.copyResults(1))
            .absolutePath();
    if (!QDir().mkpath(folder)) {
        err << "vantrel: cannot make the results folder " << folder << Qt::endl;
        return exitcode::refused;
    }
    for (int i = 1; i <= options.copies; ++i) {
        const QString results =
            options.results.isEmpty() ? defaultResults(i) : options.copyResults(i);
        auto process = std::make_unique<QProcess>();
        process->setProgram(executable);
        process->setArguments(options.copyArguments(results) + options.copyStageArguments(i) +
                              options.copyDataArguments(i));
        process->setStandardOutputFile(QProcess::nullDevice());
        // A copy ends with this program, also when this one is killed: the system sends it
        // SIGTERM then. A program killed before its copy could ask for that is gone already,
        // and the copy does not start its run.
        const pid_t parent = ::getpid();
        process->setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) {
                ::_exit(1);
            }
        });
        copies.push_back({std::move(process), ResultsTail(results)});
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        Copy& copy = copies[i];
        QObject::connect(copy.process.get(), &QProcess::readyReadStandardError, qApp, [&, i] {
            hear(copies[i], static_cast<int>(i + 1), endedBy.has_value(), progress, false);
        });
        QObject::connect(copy.process.get(), &QProcess::finished, qApp,
                         [&, i](int code, QProcess::ExitStatus status) {
                             Copy& ended = copies[i];
                             hear(ended, static_cast<int>(i + 1), endedBy.has_value(), progress,
                                  true);
                             const QString number = QString::number(i + 1);
                             if (status == QProcess::CrashExit) {
                                 progress.say(u"vantrel: copy %1 ended by a signal"_s.arg(number));
                                 // Killed when it did not end in time after this run's signal.
                                 ended.endedEarly = endedBy.has_value();
                             } else if (code == exitcode::refused) {
                                 progress.say(u"vantrel: copy %1 did not run"_s.arg(number));
                                 ended.refused = true;
                             } else if (code == exitcode::unwritten) {
                                 ended.unwritten = true;
                             } else if (code == exitcode::endedEarly) {
                                 ended.endedEarly = true;
                             } else if (code == exitcode::tooLate) {
                                 ended.failedCode = code; // it said so itself
                             } else if (code != exitcode::finished && code != exitcode::noLoadOk &&
                                        code != exitcode::thresholds) {
                                 progress.say(u"vantrel: copy %1 ended with exit code %2"_s.arg(
                                     number, QString::number(code)));
                                 ended.failedCode = code;
                             }
                             ended.ended = true;
                             allEnded();
                         });
        ++running;
        copy.process->start();
        if (!copy.process->waitForStarted()) {
            progress.say(u"vantrel: copy %1 could not be started: %2"_s.arg(
                QString::number(i + 1), copy.process->errorString()));
            copy.ended = true;
            copy.refused = true;
            --running;
        }
    }
    if (running == 0) {
        return exitcode::refused;
    }

    const auto takeNew = [&] {
        for (Copy& copy : copies) {
            for (const LoadRecord& record : copy.results.readNew()) {
                total.add(record);
                if (metrics) {
                    metrics->registry().add(record);
                }
            }
        }
    };
    if (metrics) {
        metrics->onScrape([&](MetricsRegistry& figures) {
            takeNew(); // the users of the copies running, the lines they could not write
            const bool started = QDateTime::currentDateTimeUtc() >= *options.startAt;
            figures.setActiveUsers(started ? running * options.users : 0);
            figures.setUnwritten(std::accumulate(
                copies.begin(), copies.end(), qint64(0),
                [](qint64 sum, const Copy& copy) { return sum + copy.unwrittenLines; }));
        });
    }
    const auto readCopies = [&] {
        takeNew();
        if (!options.quiet) {
            progress.show(total);
        }
    };
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, qApp, readCopies);
    clock.start(1000);

    QTimer killer;
    killer.setSingleShot(true);
    QObject::connect(&killer, &QTimer::timeout, qApp, [&] {
        for (Copy& copy : copies) {
            if (!copy.ended) {
                copy.process->kill();
            }
        }
    });
    QObject::connect(&termination, &TerminationSignals::received, qApp, [&](int signal) {
        if (!endedBy) {
            endedBy = signal;
            endedAt = QDateTime::currentDateTimeUtc();
        }
        for (Copy& copy : copies) {
            if (!copy.ended) {
                copy.process->terminate();
            }
        }
        if (!killer.isActive()) {
            killer.start(10'000);
        }
    });

    QCoreApplication::exec();
    readCopies();

    // The summary reads every file whole, as the report does.
    Report summary;
    summary.setThresholds(options.thresholds);
    std::optional<StartCounts> starts; // at a rate, of every copy that said them
    for (const Copy& copy : copies) {
        if (copy.starts) {
            starts = StartCounts{starts.value_or(StartCounts{}).asked + copy.starts->asked,
                                 starts.value_or(StartCounts{}).dropped + copy.starts->dropped};
        }
    }
    summary.setStarts(starts);
    for (const Copy& copy : copies) {
        QFile file(copy.results.path());
        if (file.open(QIODevice::ReadOnly)) {
            ResultsReader reader([&summary](LoadRecord&& record) { summary.add(record); });
            reader.read(file, copy.results.path());
        }
    }
    const auto notRun =
        std::count_if(copies.begin(), copies.end(), [](const Copy& copy) { return copy.refused; });
    const auto early = std::count_if(copies.begin(), copies.end(),
                                     [](const Copy& copy) { return copy.endedEarly; });
    // This program's signal, or one a copy had alone; counted from the common start moment.
    QString earlyText;
    if (early > 0 && endedBy) {
        earlyText = runtiming::earlyEndText(*endedBy, options.startAt->msecsTo(endedAt),
                                            options.duration, std::nullopt, options.loads);
    } else if (early > 0) {
        earlyText = u"copies ended early by a signal: %1 of %2"_s.arg(
            QString::number(early), QString::number(copies.size()));
    }
    if (!options.quiet) {
        progress.show(total, true);
        progress.end();
        out << summary.render(u"text"_s);
        // What the files do not hold: lines a copy could not write, copies that did not run.
        for (const Copy& copy : copies) {
            if (copy.unwrittenLines > 0) {
                out << "lines not written to " << copy.results.path() << ": " << copy.unwrittenLines
                    << '\n';
            }
        }
        if (starts) {
            out << "dropped starts: " << starts->dropped << " of " << starts->asked
                << " asked, all copies\n";
        }
        if (notRun > 0) {
            out << "copies that did not run: " << notRun << " of " << copies.size() << '\n';
        }
        if (early > 0) {
            out << earlyText << '\n';
        }
        out.flush();
    } else if (early > 0) {
        err << "vantrel: " << earlyText << Qt::endl;
    }
    const bool anyUnwritten =
        std::any_of(copies.begin(), copies.end(), [](const Copy& copy) { return copy.unwritten; });
    if (notRun == static_cast<qsizetype>(copies.size())) {
        return exitcode::refused;
    }
    const bool thresholdsHeld = reportThresholds(summary, err);
    if (anyUnwritten) {
        return exitcode::unwritten;
    }
    // A run that lacks a copy's loads has not done what it was asked.
    if (notRun > 0) {
        return exitcode::refused;
    }
    if (early > 0) {
        return exitcode::endedEarly;
    }
    const auto failed = std::find_if(copies.begin(), copies.end(),
                                     [](const Copy& copy) { return copy.failedCode != 0; });
    if (failed != copies.end()) {
        return failed->failedCode;
    }
    if (!thresholdsHeld) {
        return exitcode::thresholds;
    }
    return summary.statistics().total().ok > 0 ? exitcode::finished : exitcode::noLoadOk;
}
