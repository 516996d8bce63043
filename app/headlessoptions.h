#pragma once

#include "journeys.h"
#include "loadstages.h"
#include "metrics.h"
#include "sitelistformat.h"
#include "threshold.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

// A load test run from the command line, without a window: what `vantrel --headless` was
// asked for.
struct HeadlessOptions {
    QString list; // the site list file, as an absolute path
    int delay = 1;
    std::optional<int> loads;    // the run ends after this many loads (of each copy)
    std::optional<int> duration; // ... or after this many seconds
    QString results;             // empty: a new file under the program folder's results/
    QString snapshots;           // empty: no snapshots
    bool cache = false;
    int copies = 1;
    int users = 1;      // sessions of one process, sharing one engine
    bool quiet = false; // no progress line and no summary
    bool paint = true;  // pages are painted in views (false: no paint figures, less CPU)
    // The moment the users' clocks start, in UTC; the duration counts from it. None: as soon
    // as the run is ready (a run of several copies then chooses one for them all).
    std::optional<QDateTime> startAt;
    // The site list's addresses, in order: the run's plan, the whole file's. Entries that make
    // no address are left out, and named in `skipped`; `split` has the lines that gave several
    // entries.
    QStringList plan;
    QStringList skipped;
    QList<sitelistformat::SplitLine> split;
    // The journeys the plan names ("journey:NAME"), read and checked, with the users' rows of
    // the data file (`--data`, as an absolute path).
    std::shared_ptr<const JourneyBook> journeys;
    QString data;
    // The users before this copy's, in a run of several: user k of copy i takes the data row
    // of user (i - 1) * users + k (`--data-offset`, which the run of several passes on).
    int dataOffset = 0;
    // Rules the run must hold (`--fail-if`), judged over the loads of every copy and user.
    std::vector<Threshold> thresholds;
    // Where the run's figures are served while it runs (`--metrics`); none: nowhere.
    std::optional<MetricsAddress> metrics;
    // The users over time (`--stages`), in place of --users, --loads and --duration: the run
    // lasts the stages, and has the users of the copy's share of their peak. A copy of a run
    // of several runs copy `stageCopy` (from 0) of `stageCopies`' share (`--stage-share I/N`,
    // which the run of several passes on).
    std::optional<LoadStages> stages;
    // Loads started per second (`--rate`), --users the most open at once; or, with
    // `--rate stages`, the stages' targets are the rates.
    std::optional<double> rate;
    bool rateStaged = false;
    int stageCopy = 0;
    int stageCopies = 1;

    static constexpr int maxCopies = 64;
    static constexpr int maxUsers = 64;

    // The results file of copy `index` (from 1) of a run of several copies: the name given,
    // numbered before its extension; empty when no name was given.
    QString copyResults(int index) const;
    // The arguments that run one copy as a program of its own, writing to `resultsFile`.
    QStringList copyArguments(const QString& resultsFile) const;
    // The arguments that give copy `index` (from 1) its share of the stages; none without.
    QStringList copyStageArguments(int index) const;
    // The arguments that give copy `index` (from 1) its users' rows of the data file.
    QStringList copyDataArguments(int index) const;
};

// Reads the arguments that follow --headless. A problem (an unknown option, a value that is
// missing or out of range, a site list that cannot be read or holds no address, a results
// file that exists already) is returned as one line naming it.
std::variant<HeadlessOptions, QString> parseHeadless(const QStringList& arguments);

// The options, one per line, for the program's usage text.
QString headlessUsage();
