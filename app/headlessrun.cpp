#include "headlessrun.h"

#include "browser.h"
#include "headlessoptions.h"
#include "loadshape.h"
#include "loadstatistics.h"
#include "metricsserver.h"
#include "programinfo.h"
#include "progressline.h"
#include "recorder.h"
#include "report.h"
#include "resultsfile.h"
#include "runtiming.h"
#include "session.h"
#include "snapshot.h"
#include "terminationsignals.h"
#include "wholefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QtMessageHandler toolkitHandler = nullptr;

void ownMessagesOnly(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const QByteArrayView category(context.category ? context.category : "");
    if (type == QtFatalMsg || category.startsWith("vantrel")) {
        toolkitHandler(type, context, message);
    }
}

// A picture of the page, saved as BMP at `path`; false where it could not be, with the reason.
bool savePicture(const QImage& picture, const QString& path, QString* reason) {
    if (picture.isNull()) {
        *reason = u"no picture of the page could be taken"_s;
        return false;
    }
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    if (!QImageWriter(&bmp, "BMP").write(picture)) {
        *reason = u"the picture could not be encoded"_s;
        return false;
    }
    return writeWholeFile(path, bmp.data(), reason);
}

struct User {
    UserBrowser browser;
    std::unique_ptr<Session> session;
    std::unique_ptr<QTimer> clock;
};

} // namespace

bool reportThresholds(const Report& report, QTextStream& err) {
    bool held = true;
    for (const ThresholdResult& result : report.thresholdResults()) {
        if (!result.passed) {
            held = false;
            err << "vantrel: threshold failed: " << result.describe() << Qt::endl;
        }
    }
    return held;
}

QString unwrittenLine(qint64 unwritten, qint64 recorded, const QString& path) {
    return u"vantrel: %1 of %2 results lines could not be written to %3"_s.arg(
        QString::number(unwritten), QString::number(recorded), path);
}

std::optional<qint64> unwrittenIn(const QString& line) {
    static const QRegularExpression pattern(
        u"^vantrel: ([0-9]+) of [0-9]+ results lines could not be written to "_s);
    const QRegularExpressionMatch match = pattern.match(line);
    bool number = false;
    const qint64 count = match.captured(1).toLongLong(&number);
    return match.hasMatch() && number ? std::optional<qint64>(count) : std::nullopt;
}

void keepOnlyOwnMessages() {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        toolkitHandler = qInstallMessageHandler(ownMessagesOnly);
    }
}

int runHeadless(const HeadlessOptions& options, const BrowserFactory& browsers, QTextStream& out,
                QTextStream& err, bool terminal) {
    // From here on a signal ends the run the way it ends on its own.
    TerminationSignals termination;
    ProgressLine progress(err, terminal);
    // The figures served while the run runs, counted from the lines its results file gets.
    const std::unique_ptr<RunMetrics> metrics = RunMetrics::serve(options.metrics, err);
    if (options.metrics && !metrics) {
        return exitcode::refused;
    }
    for (const QString& note : siteListNotes(options)) {
        progress.say(note);
    }

    // Every folder the run needs is there before its results file is made.
    if (!options.snapshots.isEmpty() && !QDir().mkpath(options.snapshots)) {
        err << "vantrel: cannot make the snapshot folder " << options.snapshots << Qt::endl;
        return exitcode::refused;
    }
    ResultsFile file(options.results.isEmpty() ? ResultsFile::newPath(ProgramInfo::current().folder)
                                               : options.results);
    if (!file.create()) {
        err << "vantrel: cannot write the results file " << file.path() << ": "
            << file.errorString() << Qt::endl;
        return exitcode::refused;
    }
    Report summary;
    const LoadStatistics& statistics = summary.statistics();
    summary.setThresholds(options.thresholds);
    Recorder recorder(&file, summary);
    QObject::connect(&recorder, &Recorder::writeFailed, qApp,
                     [&progress](const QString& path, const QString& reason) {
                         progress.say(
                             u"vantrel: cannot write to the results file %1: %2; the "
                             u"lines not written are counted in the summary"_s.arg(path, reason));
                     });

    bool ending = false;
    std::vector<User> users;
    const std::unique_ptr<LoadShape> shape = LoadShape::of(options); // --stages, --rate
    const auto linesWaiting = [&users] {
        return std::any_of(users.begin(), users.end(),
                           [](const User& user) { return user.session->linesWaiting(); });
    };
    const auto quitOnceWritten = [&] {
        if (ending && !linesWaiting()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    };
    const auto finish = [&] {
        if (ending) {
            return;
        }
        ending = true;
        if (shape) {
            shape->stop();
        }
        for (User& user : users) {
            user.clock->stop(); // no further load starts
        }
        // The loads under way are the run's last: each closes as cut off by the end. The pages
        // are left: their lines follow once their final figures are read (a second at most).
        for (User& user : users) {
            user.session->endRun();
        }
        quitOnceWritten();
        QTimer::singleShot(2s, qApp, &QCoreApplication::quit);
    };
    qint64 closedLoads = 0;

    // The parent of the users' browsers, which go before the sessions that hear them.
    auto owner = std::make_unique<QObject>();
    bool pictureFailureSaid = false;
    for (int number = 1; number <= options.users; ++number) {
        User user;
        user.browser = browsers(number, owner.get());
        user.session = std::make_unique<Session>(*user.browser.browser);
        Session& session = *user.session;
        session.setUser(number);
        user.browser.browser->tracker().setActiveUsers(options.users);
        session.setDelay(QString::number(options.delay));
        session.setCycle(1);
        session.siteList().setLimit(noSiteListLimit); // the whole plan, however long
        session.loadList(options.plan);
        if (options.journeys) {
            session.setJourneys(options.journeys->lookupFor(options.dataOffset + number));
        }
        // Each load's line goes from its browser's tracker to the results, then the progress
        // line shows it.
        // What the engine has to say (its sandbox weaker than it should be) is said once.
        QObject::connect(user.browser.browser, &Browser::notice, qApp,
                         [&progress](const QString& line) { progress.say(line); });
        const LoadTracker& loads = user.browser.browser->tracker();
        QObject::connect(&loads, &LoadTracker::lineReady, &recorder, &Recorder::take);
        if (metrics) {
            metrics->follow(loads);
        }
        QObject::connect(&loads, &LoadTracker::lineReady, &recorder, [&] {
            if (!options.quiet) {
                progress.show(statistics.total());
            }
            quitOnceWritten();
        });
        // The run's loads are counted as they close; their lines follow.
        QObject::connect(&loads, &LoadTracker::closed, &recorder, [&] {
            if (options.loads && ++closedLoads >= *options.loads) {
                finish();
            }
        });
        if (user.browser.picture) {
            // Under the name the window gives it. One that cannot be saved (a name longer than
            // the file system takes) is said once; the run goes on.
            QObject::connect(
                &session, &Session::downloadComplete, &session,
                [&options, &progress, &pictureFailureSaid,
                 picture = user.browser.picture](const LoadRecord& record) {
                    const QString path = options.snapshots + u'/' +
                                         Snapshot::snapshotName(record.address) + u".bmp"_s;
                    QString reason;
                    if (!savePicture(picture(), path, &reason) && !pictureFailureSaid) {
                        pictureFailureSaid = true;
                        progress.say(u"vantrel: cannot save the snapshot %1: %2; the run goes "
                                     u"on, and snapshots that cannot be saved are not said "
                                     u"again"_s.arg(path, reason));
                    }
                });
        }
        user.clock = std::make_unique<QTimer>();
        user.clock->setInterval(1s);
        user.clock->setTimerType(Qt::PreciseTimer); // a coarse one may step up to 5 % early
        QObject::connect(user.clock.get(), &QTimer::timeout, &session, &Session::tick);
        users.push_back(std::move(user));
    }

    if (metrics) {
        qint64 droppedSaid = 0;
        metrics->onScrape([&, droppedSaid](MetricsRegistry& figures) mutable {
            figures.setActiveUsers(
                static_cast<int>(std::count_if(users.begin(), users.end(), [](const User& user) {
                    return user.clock->isActive();
                })));
            figures.setUnwritten(recorder.unwritten());
            // With a rate: the rate asked for now, and the starts dropped since the last scrape.
            if (const auto rate = shape ? shape->rateNow() : std::nullopt) {
                figures.setRate(*rate);
            }
            if (const auto starts = shape ? shape->starts() : std::nullopt) {
                figures.addDropped(starts->dropped - std::exchange(droppedSaid, starts->dropped));
            }
        });
    }
    QTimer progressClock;
    if (!options.quiet) {
        QObject::connect(&progressClock, &QTimer::timeout, qApp,
                         [&] { progress.show(statistics.total()); });
        progressClock.start(1s);
    }
    // A signal before the run is done ends it early, which the summary and the exit code say.
    std::optional<int> endedBy;
    QElapsedTimer since; // the run's start moment: valid once it has come
    QObject::connect(&termination, &TerminationSignals::received, qApp, [&](int signal) {
        if (!ending) {
            endedBy = signal;
        }
        finish();
    });

    // Everything is ready: the run starts at its moment, if one was given and is ahead.
    const runtiming::Start start =
        runtiming::plan(options.startAt, options.duration, QDateTime::currentDateTimeUtc());
    if (start.tooLate) {
        progress.say(runtiming::tooLateLine(start.lateMs, *options.duration, *options.startAt));
        ending = true;
    } else if (start.lateMs >= runtiming::unnoticedLateness.count()) {
        progress.say(runtiming::lateLine(start.lateMs, *options.startAt));
    }
    // The run's timers go with it, not into an event loop that outlives it.
    QObject timers;
    if (start.runForMs && !start.tooLate) {
        // A coarse timer may end the run up to 5 % late, time enough for one more step.
        QTimer::singleShot(std::chrono::milliseconds(*start.runForMs), Qt::PreciseTimer, &timers,
                           finish);
    }
    // The users' cycles start spread evenly over the first delay, so that they do not step in
    // lock-step: user k's first step comes (k - 1) / N of a delay after the first user's.
    const auto begin = [&] {
        if (ending) {
            return;
        }
        since.start();
        if (shape) { // the users join and step as the shape of the load says
            std::vector<StagedUser> staged;
            for (User& user : users) {
                staged.push_back({user.session.get(), user.clock.get()});
            }
            shape->start(staged, [&since] { return since.elapsed(); });
            return;
        }
        for (std::size_t i = 0; i < users.size(); ++i) {
            const auto offset = std::chrono::milliseconds(static_cast<qint64>(options.delay) *
                                                          1000 * static_cast<qint64>(i) /
                                                          static_cast<qint64>(users.size()));
            QTimer* clock = users[i].clock.get();
            QTimer::singleShot(offset, Qt::PreciseTimer, clock, [clock, &ending] {
                if (!ending) {
                    clock->start();
                }
            });
        }
    };
    if (!start.tooLate) {
        QTimer::singleShot(std::chrono::milliseconds(start.waitMs), Qt::PreciseTimer, &timers,
                           begin);
        QCoreApplication::exec();
    }
    // A line whose figures could not be read in time goes out with those of its load's end.
    for (User& user : users) {
        user.session->flushLines();
    }
    // The browsers go first (each page, then the view that showed it), while the sessions
    // that hear them still do; then the sessions. The views a page leaves to be deleted later
    // are deleted now: the event loop that would have deleted them has ended.
    owner.reset();
    users.clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    if (start.tooLate) {
        return exitcode::tooLate;
    }
    // Counted from the start moment, which a late run's start came after.
    const qint64 elapsed = since.isValid() ? start.lateMs + since.elapsed() : -1;
    const QString early = endedBy ? runtiming::earlyEndText(*endedBy, elapsed, options.duration,
                                                            closedLoads, options.loads)
                                  : QString();
    if (!options.quiet) {
        progress.show(statistics.total(), true);
        progress.end();
        // Standard output may carry the results lines themselves.
        QTextStream& text = options.results == ResultsFile::toStandardOutput ? err : out;
        text << summary.render(u"text"_s);
        text << (shape ? shape->summaryLine() : QString());
        if (recorder.unwritten() > 0) {
            text << "lines not written to " << file.path() << ": " << recorder.unwritten() << '\n';
        }
        if (endedBy) {
            text << early << '\n';
        }
        text.flush();
    } else if (endedBy) {
        err << "vantrel: " << early << Qt::endl;
    }
    if (options.quiet && shape && shape->starts()) { // for a run of copies to read
        err << "vantrel: " << shape->summaryLine() << Qt::flush;
    }
    // Dropped starts are no loads: the results lines do not hold them; the run knows them.
    summary.setStarts(shape ? shape->starts() : std::nullopt);
    const bool thresholdsHeld = reportThresholds(summary, err);
    if (recorder.unwritten() > 0) {
        err << unwrittenLine(recorder.unwritten(), recorder.recorded(), file.path()) << Qt::endl;
        return exitcode::unwritten;
    }
    if (endedBy) {
        return exitcode::endedEarly;
    }
    if (!thresholdsHeld) {
        return exitcode::thresholds;
    }
    return statistics.total().ok > 0 ? exitcode::finished : exitcode::noLoadOk;
}
