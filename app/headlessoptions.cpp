/*
 * Reads the --headless arguments into HeadlessOptions and turns them back into each copy's command
 * line. parseHeadless first takes each option and its value, checking numbers against their ranges
 * and stopping at the first problem. It then checks the options together in a fixed order: a site
 * list is given, the stages are consistent, exactly one of loads or duration is set, the site list
 * yields a plan, the journeys and data file are readable, and no results file exists yet. The
 * copy* methods rebuild arguments from the parsed options, giving each copy a numbered results
 * file, its stage share and its offset into the data rows.
 */
#include "headlessoptions.h"

#include "navigationaddress.h"
#include "runtiming.h"
#include "sitelistformat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// As the site list reader reads at most this much of a file.
constexpr qint64 maxListBytes = 64 * 1024 * 1024;
// The most starts a second a run at a rate asks for, of all its copies together.
constexpr int maxRate = 10'000;

// The text is read as a 64-bit number before the range check, so a very large value is refused
// rather than wrapped. For example, "70" with a range of 1 to 64, or "1.5", gives nullopt.
std::optional<int> wholeNumber(const QString& text, int least, int most) {
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < least || value > most) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// The plan in the site list at `path`: every entry of the file, not only as many as the
// window's list holds. False where it gives no plan, with the reason.
bool readPlan(const QString& path, QStringList& plan, QStringList& skipped,
              QList<sitelistformat::SplitLine>& split, QString* reason) {
    // The reason is only written on failure; `reason` must point somewhere, since it is
    // dereferenced without a check.
    const auto fail = [reason](const QString& why) {
        *reason = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists()) {
        return fail(u"the site list %1 does not exist"_s.arg(path));
    }
    if (!info.isFile()) {
        return fail(u"the site list %1 is not a regular file"_s.arg(path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(u"cannot read the site list %1: %2"_s.arg(path, file.errorString()));
    }
    // Only the first maxListBytes are read; anything past them is never parsed.
    const QStringList entries = sitelistformat::parse(
        QString::fromLocal8Bit(file.read(maxListBytes)), noSiteListLimit, &split);
    // An entry goes to the plan when it reads as an address or names a journey, and to `skipped`
    // otherwise.
    for (const QString& entry : entries) {
        (listedAddress(entry) || journeys::nameIn(entry) ? plan : skipped).append(entry);
    }
    // An empty list and a list with only unusable entries give different reasons; the second one
    // says how many entries there were.
    if (entries.isEmpty()) {
        return fail(u"the site list %1 holds no address"_s.arg(path));
    }
    if (plan.isEmpty()) {
        return fail(u"the site list %1 holds no usable address (%2 entries make none)"_s.arg(
            path, QString::number(entries.size())));
    }
    return true;
}

// The recordings the plan names and the data file's rows, read and checked before anything
// loads. False with the reason where they cannot run.
bool readJourneys(HeadlessOptions& options, QString* reason) {
    auto book = std::make_shared<JourneyBook>();
    // Journey files named in the list are looked up relative to the site list's own folder, not
    // the current directory.
    if (!book->read(options.plan, QFileInfo(options.list).absolutePath(), reason)) {
        return false;
    }
    // Without journeys, --data has nothing to feed and is refused; otherwise options.journeys
    // stays unset.
    if (book->empty()) {
        if (!options.data.isEmpty()) {
            *reason = u"--data gives the values of journeys, and the site list %1 names none"_s.arg(
                options.list);
            return false;
        }
        return true;
    }
    if (!options.paint) {
        *reason = u"--no-paint runs no journeys: their input reaches the page through a view, "
                  u"which --no-paint leaves out"_s;
        return false;
    }
    std::optional<journey::DataRows> rows;
    if (!options.data.isEmpty()) {
        QFile file(options.data);
        // The isFile check refuses a folder, and the reason tells a missing file apart from one
        // that cannot be opened.
        if (!QFileInfo(options.data).isFile() || !file.open(QIODevice::ReadOnly)) {
            *reason = u"cannot read the data file %1: %2"_s.arg(
                options.data, file.exists() ? file.errorString() : u"it does not exist"_s);
            return false;
        }
        auto read = journey::readDataRows(file);
        if (const QString* problem = std::get_if<QString>(&read)) {
            *reason = u"the data file %1: %2"_s.arg(options.data, *problem);
            return false;
        }
        rows = std::get<journey::DataRows>(std::move(read));
    }
    // rows is empty when no --data was given; setData decides whether the journeys can run without
    // values.
    if (!book->setData(std::move(rows), reason)) {
        return false;
    }
    // The book is stored only after every check has passed, so a failed parse never leaves
    // journeys half set.
    options.journeys = std::move(book);
    return true;
}

// For example, "/r/out.csv" with 3 becomes "/r/out-3.csv", and "/r/out" becomes "/r/out-3".
// Because suffix() is what follows the last dot, "a.tar.gz" becomes "a.tar-3.gz".
QString numbered(const QString& path, int index) {
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? path : path.chopped(suffix.size() + 1);
    // Put together, not substituted: the path may hold %1 itself.
    return stem + u'-' + QString::number(index) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// "I/N": copy I (from 1) of N, as (I - 1, N).
std::optional<std::pair<int, int>> stageShare(const QString& text) {
    const QStringList parts = text.split(u'/');
    if (parts.size() != 2) {
        return std::nullopt;
    }
    const auto copies = wholeNumber(parts[1], 1, HeadlessOptions::maxCopies);
    const auto copy = copies ? wholeNumber(parts[0], 1, *copies) : std::nullopt;
    if (!copy) {
        return std::nullopt;
    }
    return std::pair(*copy - 1, *copies);
}

// The stages read into the options: the run's length and the copy's users. A problem is
// returned as one line.
std::optional<QString> applyStages(HeadlessOptions& options, const std::optional<QString>& text,
                                   bool usersGiven) {
    // The dropped_rate rule is checked whether or not stages are given, since only a run at a rate
    // can drop starts.
    const bool droppedRule =
        std::any_of(options.thresholds.begin(), options.thresholds.end(),
                    [](const Threshold& rule) { return rule.rate == u"dropped_rate"_s; });
    if (droppedRule && !options.rate && !options.rateStaged) {
        return u"--fail-if dropped_rate goes with --rate: a run at a rate drops starts"_s;
    }
    // Without stages, a share or rate stages has nothing to apply to. A share of 1/1 is allowed,
    // since only stageCopies above 1 counts.
    if (!text) {
        if (options.stageCopies > 1) {
            return u"--stage-share goes with --stages"_s;
        }
        if (options.rateStaged) {
            return u"--rate stages goes with --stages"_s;
        }
        return std::nullopt;
    }
    if (options.rate) {
        return u"with --stages, write --rate stages: the stage targets are then starts per "
               u"second"_s;
    }
    if (options.loads || options.duration) {
        return u"--stages sets the run's length: give no --loads or --duration beside it"_s;
    }
    // With rate stages, --users stays allowed, because the stage targets are then rates and
    // --users gives the users in each copy.
    if (usersGiven && !options.rateStaged) {
        return u"--stages sets the users: give no --users beside it"_s;
    }
    if (options.copies > 1 && options.stageCopies > 1) {
        return u"--stage-share is a copy's own: give no --copies beside it"_s;
    }
    // The copies the stages are split across: --copies in the starting program, or N of
    // --stage-share inside a copy.
    const int copies = std::max(options.copies, options.stageCopies);
    // Rate stages are capped at maxRate. User stages are capped at maxUsers times the number of
    // copies, so four copies may peak at four times maxUsers.
    auto stages =
        LoadStages::parse(*text, options.rateStaged ? maxRate : HeadlessOptions::maxUsers * copies);
    if (const QString* wrong = std::get_if<QString>(&stages)) {
        return *wrong;
    }
    options.stages = std::get<LoadStages>(std::move(stages));
    // Setting duration here is what lets the loads-or-duration check in parseHeadless pass with
    // stages. Whole seconds are kept, so a total of 2500 ms gives 2.
    options.duration = static_cast<int>(options.stages->totalMs() / 1000);
    if (options.rateStaged) {
        return std::nullopt; // the users are --users, in each copy
    }
    if (options.stages->peak() < copies) {
        return u"--stages peaks at %1 users, fewer than the %2 copies: each needs one"_s.arg(
            QString::number(options.stages->peak()), QString::number(copies));
    }
    // A copy runs its own share of the peak, picked by stageCopy out of all the copies.
    options.users = shareOf(options.stages->peak(), options.stageCopy, copies);
    return std::nullopt;
}

} // namespace

// An empty result means no --results was given; runCopies then picks a default path for each copy.
QString HeadlessOptions::copyResults(int index) const {
    return results.isEmpty() ? QString() : numbered(results, index);
}

// Each copy runs with --quiet, so only this program prints progress and the summary. Thresholds
// and --metrics are not passed on, because the starting program checks and serves them for all
// copies.
QStringList HeadlessOptions::copyArguments(const QString& resultsFile) const {
    QStringList arguments = {u"--headless"_s, u"--quiet"_s,          u"--list"_s, list,
                             u"--delay"_s,    QString::number(delay)};
    // With user stages, --users is left out, because the stages give each copy its users.
    if (!stages || rateStaged) { // the stages of users give each copy its users
        arguments << u"--users"_s << QString::number(users);
    }
    if (rate) {
        // The rate is split evenly across copies: 10 a second over 3 copies passes 3.33333333333,
        // with 12 significant digits.
        arguments << u"--rate"_s << QString::number(*rate / copies, 'g', 12);
    } else if (rateStaged) {
        arguments << u"--rate"_s << u"stages"_s;
    }
    if (loads) {
        arguments << u"--loads"_s << QString::number(*loads);
    }
    // With stages, the copy works out its length from --stages, and it would refuse a --duration
    // beside them.
    if (duration && !stages) {
        arguments << u"--duration"_s << QString::number(*duration);
    }
    arguments << u"--results"_s << resultsFile;
    if (!snapshots.isEmpty()) {
        arguments << u"--snapshots"_s << snapshots;
    }
    if (cache) {
        arguments << u"--cache"_s;
    }
    if (!paint) {
        arguments << u"--no-paint"_s;
    }
    // Every copy gets the same start moment, so all of them begin loading together.
    if (startAt) {
        arguments << u"--start-at"_s << runtiming::momentText(*startAt);
    }
    return arguments;
}

QStringList HeadlessOptions::copyStageArguments(int index) const {
    if (!stages) {
        return {};
    }
    // Copy 2 of 3 gets "2/3", which stageShare in the copy reads back as (1, 3).
    return {u"--stages"_s, stages->text(), u"--stage-share"_s, u"%1/%2"_s.arg(index).arg(copies)};
}

QStringList HeadlessOptions::copyDataArguments(int index) const {
    if (data.isEmpty()) {
        return {};
    }
    // The offset keeps copies on different rows: copy 3 with 5 users starts at row 10.
    return {u"--data"_s, data, u"--data-offset"_s, QString::number((index - 1) * users)};
}

std::variant<HeadlessOptions, QString> parseHeadless(const QStringList& arguments) {
    HeadlessOptions options;
    bool usersGiven = false;
    std::optional<QString> stagesText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // These three options take no value; every other option in the list below takes exactly
        // one.
        if (option == u"--cache"_s) {
            options.cache = true;
            continue;
        }
        if (option == u"--quiet"_s) {
            options.quiet = true;
            continue;
        }
        if (option == u"--no-paint"_s) {
            options.paint = false;
            continue;
        }
        if (!QStringList{u"--list"_s, u"--delay"_s, u"--loads"_s, u"--duration"_s, u"--results"_s,
                         u"--snapshots"_s, u"--copies"_s, u"--users"_s, u"--fail-if"_s,
                         u"--start-at"_s, u"--metrics"_s, u"--stages"_s, u"--stage-share"_s,
                         u"--rate"_s, u"--data"_s, u"--data-offset"_s}
                 .contains(option)) {
            return u"unknown option %1 for --headless"_s.arg(option);
        }
        // An empty value is refused as if it were missing, so "--list ''" fails here.
        if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
            return u"%1 needs a value"_s.arg(option);
        }
        const QString& value = arguments[++i];
        std::optional<QString> problem;
        // On a bad number, the lambda records the problem and returns `least`, so the assignment
        // stays valid until the problem check ends the parse.
        const auto number = [&](int least, int most) {
            const auto read = wholeNumber(value, least, most);
            if (!read) {
                problem = u"%1 takes a whole number from %2 to %3, not %4"_s.arg(option)
                              .arg(least)
                              .arg(most)
                              .arg(value);
            }
            return read.value_or(least);
        };
        if (option == u"--list"_s) {
            // Relative paths are resolved against the current folder now, and they are handed on
            // to copies as absolute paths.
            options.list = QFileInfo(value).absoluteFilePath();
        } else if (option == u"--delay"_s) {
            options.delay = number(1, 32767);
        } else if (option == u"--loads"_s) {
            options.loads = number(1, 1'000'000'000);
        } else if (option == u"--duration"_s) {
            options.duration = number(1, 1'000'000);
        } else if (option == u"--results"_s) {
            // "-" is kept as it is, since it stands for standard output, not a file.
            options.results = value == u"-"_s ? value : QFileInfo(value).absoluteFilePath();
        } else if (option == u"--data"_s) {
            options.data = QFileInfo(value).absoluteFilePath();
        } else if (option == u"--data-offset"_s) {
            options.dataOffset = number(0, 1'000'000);
        } else if (option == u"--snapshots"_s) {
            options.snapshots = QFileInfo(value).absoluteFilePath();
        } else if (option == u"--fail-if"_s) {
            auto threshold = Threshold::parse(value);
            if (const QString* wrong = std::get_if<QString>(&threshold)) {
                problem = *wrong;
            } else {
                options.thresholds.push_back(std::get<Threshold>(std::move(threshold)));
            }
        } else if (option == u"--start-at"_s) {
            auto moment = runtiming::parseMoment(value, QDateTime::currentDateTimeUtc());
            if (const QString* wrong = std::get_if<QString>(&moment)) {
                problem = *wrong;
            } else {
                options.startAt = std::get<QDateTime>(moment);
            }
        } else if (option == u"--metrics"_s) {
            auto address = parseMetricsAddress(value);
            if (const QString* wrong = std::get_if<QString>(&address)) {
                problem = *wrong;
            } else {
                options.metrics = std::get<MetricsAddress>(address);
            }
        } else if (option == u"--users"_s) {
            options.users = number(1, HeadlessOptions::maxUsers);
            usersGiven = true;
        } else if (option == u"--stages"_s) {
            stagesText = value;
        } else if (option == u"--rate"_s) {
            bool ok = false;
            const double rate = value.toDouble(&ok);
            // The word "stages" is tested before the number. !(rate > 0) also refuses a NaN.
            if (value == u"stages"_s) {
                options.rateStaged = true;
            } else if (!ok || !(rate > 0) || rate > maxRate) {
                problem = u"--rate takes starts per second above 0, at most %1, or the word "
                          u"stages, not %2"_s.arg(maxRate)
                              .arg(value);
            } else {
                options.rate = rate;
            }
        } else if (option == u"--stage-share"_s) {
            const auto share = stageShare(value);
            if (!share) {
                problem = u"--stage-share takes I/N, a copy I from 1 to N of N from 1 to %1, "
                          u"not %2"_s.arg(HeadlessOptions::maxCopies)
                              .arg(value);
            } else {
                std::tie(options.stageCopy, options.stageCopies) = *share;
            }
        } else {
            // --copies is the only option left in the list. A repeated option keeps its last
            // value, except --fail-if, whose rules add up.
            options.copies = number(1, HeadlessOptions::maxCopies);
        }
        if (problem) {
            return *problem;
        }
    }
    if (options.list.isEmpty()) {
        return u"--headless needs --list FILE"_s;
    }
    // Stages are applied before the loads-or-duration check, because they set the duration.
    if (const auto problem = applyStages(options, stagesText, usersGiven)) {
        return *problem;
    }
    // Both set, or neither set, fails.
    if (options.loads.has_value() == options.duration.has_value()) {
        return u"--headless needs one of --loads N or --duration SECONDS"_s;
    }
    if (QString problem;
        !readPlan(options.list, options.plan, options.skipped, options.split, &problem)) {
        return problem;
    }
    // Journeys come after the plan, because the book is read from options.plan.
    if (QString problem; !readJourneys(options, &problem)) {
        return problem;
    }
    if (options.results == u"-"_s && options.copies > 1) {
        return u"--results - (standard output) takes one copy; give copies a file name"_s;
    }
    // These are the names of every results file this run would create; with one copy, the name may
    // be empty (a default) or "-".
    const QStringList results = options.copies == 1 ? QStringList{options.results} : [&options] {
        QStringList names;
        for (int i = 1; i <= options.copies; ++i) {
            names.append(options.copyResults(i));
        }
        return names;
    }();
    for (const QString& name : results) {
        // An existing results file is refused, so a run never writes over earlier results. Empty
        // names and "-" are skipped.
        if (!name.isEmpty() && name != u"-"_s && QFileInfo::exists(name)) {
            return u"the results file %1 exists already; name a new one"_s.arg(name);
        }
    }
    // A snapshot folder that does not exist yet passes; only an existing path that is not a folder
    // is refused.
    if (!options.snapshots.isEmpty() && QFileInfo::exists(options.snapshots) &&
        !QFileInfo(options.snapshots).isDir()) {
        return u"the snapshot folder %1 is not a folder"_s.arg(options.snapshots);
    }
    return options;
}

QString headlessUsage() {
    return u"       vantrel --headless --list FILE (--loads N | --duration SECONDS) [OPTION...]\n"
           u"                                      run a load test without a window:\n"
           u"         --delay SECONDS              seconds between loads (default 1)\n"
           u"         --loads N                    end after N loads (of each copy)\n"
           u"         --duration SECONDS           end after this many seconds\n"
           u"         --results FILE               the results file (default: a new file\n"
           u"                                      under results/ in the program folder;\n"
           u"                                      with copies, FILE numbered per copy;\n"
           u"                                      - for standard output)\n"
           u"         --snapshots DIR              save a BMP picture of each load in DIR\n"
           u"         --cache                      keep the browser cache (returning visitor)\n"
           u"         --copies N                   run N copies, each a process with its own\n"
           u"                                      engine and results file (up to 64)\n"
           u"         --users N                    run N users in each copy, sharing its\n"
           u"                                      engine (up to 64)\n"
           u"         --stages STAGES                users over time in place of --users,\n"
           u"                                      --loads and --duration: DURATION:USERS,...\n"
           u"                                      (30s:10,2m:10,30s:0 ramps up to 10 users,\n"
           u"                                      holds, ramps down); in all copies together\n"
           u"         --rate R                     start R loads a second at an even pace,\n"
           u"                                      each by a free user of --users; a start\n"
           u"                                      that finds none is dropped (in all\n"
           u"                                      copies together); --rate stages: the\n"
           u"                                      --stages targets are rates\n"
           u"         --no-paint                   pages are not painted: no FCP, LCP or CLS,\n"
           u"                                      about a third less CPU a load (runs no\n"
           u"                                      journeys: their input needs a view)\n"
           u"         --data FILE                  the users' values ({{column}}) for the\n"
           u"                                      journeys the list names (journey:FILE):\n"
           u"                                      a CSV row each, user k row k, wrapping\n"
           u"         --start-at TIME              start loading at this moment, as\n"
           u"                                      2026-12-13T12:00:00Z (UTC) or with an\n"
           u"                                      offset (+01:00); the duration counts\n"
           u"                                      from it\n"
           u"         --metrics HOST:PORT          serve the run's figures for Prometheus at\n"
           u"                                      http://HOST:PORT/metrics while it runs\n"
           u"                                      (127.0.0.1:9464, 0.0.0.0:9464, [::1]:9464)\n"
           u"         --quiet                      no progress line and no summary\n"
           u"         --fail-if EXPR               a threshold the run must hold (repeatable):\n"
           u"                                      STATISTIC:FIGURE<VALUE, p95:lcp_ms<2500,\n"
           u"                                      or RATE<VALUE, failed_rate<1%,\n"
           u"                                      dropped_rate<1% (with --rate); @ADDRESS\n"
           u"                                      for one address, @JOURNEY#N for a\n"
           u"                                      journey's step N; a journey's runs:\n"
           u"                                      p95:journey_ms<8s (of those that\n"
           u"                                      completed), journey_failed_rate<5%,\n"
           u"                                      journey_cut_off_rate<1%, @JOURNEY for\n"
           u"                                      one journey (no runs: the rule fails)\n"
           u"       Exit status: 0 the run finished, 2 bad arguments or an unusable site\n"
           u"       list, 3 no load succeeded, 4 a threshold failed, 5 results lines\n"
           u"       could not be written, 6 a signal ended the run early, 7 the whole\n"
           u"       duration had passed at --start-at when the run was ready.\n"_s;
}
