// The shape of a run's load over time: the stages' arithmetic, their refusals, the copies'
// shares, and which users join, leave and are cut off as a run goes through them.
#include "headlessoptions.h"
#include "loadstages.h"
#include "stagedusers.h"

#include <QTemporaryDir>
#include <QtTest>

#include <set>

using namespace Qt::StringLiterals;

class TestStages : public QObject {
    Q_OBJECT
private slots:
    void usersEachSecond_data();
    void usersEachSecond();
    void refusals_data();
    void refusals();
    void sharesAddUp();
    void joinLeaveAndCut();
    void options_data();
    void options();
    void copiesCommandLines();
};

namespace {
// Parses with a most of 64 users per stage and stops the whole run with qFatal on any error, so it
// is used only for stage texts meant to be valid.
LoadStages stagesOf(const QString& text) {
    auto read = LoadStages::parse(text, 64);
    if (const QString* wrong = std::get_if<QString>(&read)) {
        qFatal("%s", qPrintable(*wrong));
    }
    return std::get<LoadStages>(read);
}
} // namespace

void TestStages::usersEachSecond_data() {
    QTest::addColumn<QString>("stages");
    QTest::addColumn<QList<int>>("users"); // at 0 s, 1 s, ... (the last past the end)
    // Ramping 0 to 2 over 4 s gives exact values 0.5 at 1 s and 1.5 at 3 s, which are floored to 0
    // and 1.
    QTest::newRow("ramp up, rounded down") << u"4s:2"_s << QList<int>{0, 0, 1, 1, 2, 2};
    // The first 2 s ramp passes 2 at 1 s, the middle stage holds 4, and the last ramps back down
    // to 0.
    QTest::newRow("up, hold, down") << u"2s:4,2s:4,2s:0"_s << QList<int>{0, 2, 4, 4, 4, 2, 0, 0};
    // A zero-length first stage jumps straight to 3 at time 0; the 3 s ramp then drops one user
    // per second.
    QTest::newRow("down leaves at once") << u"0s:3,3s:0"_s << QList<int>{3, 2, 1, 0, 0};
    QTest::newRow("same target") << u"1s:2,3s:2"_s << QList<int>{0, 2, 2, 2, 2};
    // The 1 s stage reaches 1 user, then 5 s to 6 adds one user per second.
    QTest::newRow("first stage from 0 to 1, then ramp")
        << u"1s:1,5s:6"_s << QList<int>{0, 1, 2, 3, 4, 5, 6, 6};
    // "1m" is read as 60 s, so 60 users over it come one per second.
    QTest::newRow("minutes") << u"1m:60"_s << QList<int>{0, 1, 2, 3};
    // Two seconds at 0, then a zero-length stage jumps to 5 at exactly 2 s.
    QTest::newRow("jump mid-run") << u"2s:0,0s:5,1s:5"_s << QList<int>{0, 0, 5, 5};
}

void TestStages::usersEachSecond() {
    QFETCH(QString, stages);
    QFETCH(QList<int>, users);
    const LoadStages read = stagesOf(stages);
    for (int second = 0; second < users.size(); ++second) {
        // at takes milliseconds since the start as a 64-bit count.
        QCOMPARE(read.at(second * 1000LL), users[second]);
    }
    // Within a second the count stays between the figures of its ends.
    const int within = read.at(999);
    // Every row has at least two entries, so users[1] exists; for "0s:3,3s:0" the figure at 999 ms
    // must lie between 3 and 2.
    QVERIFY(within >= std::min(users[0], users[1]) && within <= std::max(users[0], users[1]));
}

void TestStages::refusals_data() {
    QTest::addColumn<QString>("stages");
    QTest::addColumn<QString>("named"); // what the line names
    // Each comma-separated piece needs a colon, so an empty text fails the same way as an empty
    // piece after a trailing comma.
    QTest::newRow("empty") << u""_s << u"no colon"_s;
    QTest::newRow("no colon") << u"30s"_s << u"no colon"_s;
    QTest::newRow("no unit") << u"30:5"_s << u"\"30\" is not a duration"_s;
    QTest::newRow("unknown unit") << u"3d:5"_s << u"\"3d\" is not a duration"_s;
    // Durations must be whole, non-negative numbers with a unit among s, m or h.
    QTest::newRow("negative duration") << u"-3s:5"_s << u"is not a duration"_s;
    QTest::newRow("fraction") << u"1.5s:5"_s << u"is not a duration"_s;
    // A single 200h stage passes the per-stage check while 300h does not, and two 200h stages fail
    // on their sum instead.
    QTest::newRow("too long") << u"300h:5"_s << u"is not a duration"_s;
    QTest::newRow("together too long") << u"200h:5,200h:5"_s << u"last more than"_s;
    QTest::newRow("target not a number") << u"30s:x"_s << u"target \"x\""_s;
    QTest::newRow("negative target") << u"30s:-1"_s << u"target \"-1\""_s;
    // The most passed to parse is 64, so 65 is the first refused target.
    QTest::newRow("target over the most") << u"30s:65"_s << u"target \"65\""_s;
    // A zero-length stage is accepted mid-run, but a run made only of one lasts no time and is
    // refused.
    QTest::newRow("no time") << u"0s:5"_s << u"last no time"_s;
    // Stages whose targets are all 0 are refused, since no user would ever start.
    QTest::newRow("never a user") << u"30s:0,1m:0"_s << u"no stage has a target"_s;
    QTest::newRow("trailing comma") << u"30s:5,"_s << u"no colon"_s;
}

void TestStages::refusals() {
    QFETCH(QString, stages);
    QFETCH(QString, named);
    const auto read = LoadStages::parse(stages, 64);
    const QString* wrong = std::get_if<QString>(&read);
    QVERIFY(wrong);
    QVERIFY2(wrong->contains(named), qPrintable(*wrong));
    // Every refusal must fit on one line.
    QVERIFY(!wrong->contains(u'\n'));
}

void TestStages::sharesAddUp() {
    for (int copies = 1; copies <= 7; ++copies) {
        for (int total = 0; total <= 30; ++total) {
            int sum = 0;
            for (int copy = 0; copy < copies; ++copy) {
                // Shares must be floor(total/copies) or one more, never rise with the copy index,
                // and sum to the total, which fixes them uniquely; 7 users over 3 copies give 3,
                // 2, 2.
                const int share = shareOf(total, copy, copies);
                // As even as can be: the first copies take one more.
                QVERIFY(share == total / copies || share == total / copies + 1);
                QVERIFY(copy == 0 || share <= shareOf(total, copy - 1, copies));
                sum += share;
            }
            QCOMPARE(sum, total);
        }
    }
}

// A run through 0s:3 (three at once), 2s:1 (two leave), 2s:3 (they come back), driven by
// hand: who joins, who leaves, who is cut off after the grace, and the count said.
void TestStages::joinLeaveAndCut() {
    std::set<int> in;
    std::set<int> busy = {2};
    QList<int> cut;
    QList<int> counts;
    QList<int> orders;
    StagedUsers::Hooks hooks;
    // A user may join only once while in, and its order must be below the joining count given with
    // it.
    hooks.join = [&](int user, int order, int joining) {
        QVERIFY(in.insert(user).second);
        orders.append(order);
        QVERIFY(order < joining);
    };
    // Leaving must remove exactly one user that had joined.
    hooks.leave = [&](int user) { QCOMPARE(in.erase(user), 1u); };
    // User 2 starts busy, so when asked to leave it keeps loading until it is cut.
    hooks.busy = [&](int user) { return busy.count(user) > 0; };
    // Cutting frees the user, so it no longer counts as busy.
    hooks.cut = [&](int user) {
        cut.append(user);
        busy.erase(user);
    };
    hooks.activeChanged = [&](int active) { counts.append(active); };
    // One copy of one, 3 users, and a 3000 ms grace: user 2, asked to leave at 1000 ms, is cut at
    // 4000 ms.
    StagedUsers users(stagesOf(u"0s:3,2s:1,6s:1,1s:3"_s), 0, 1, 3, 3000, hooks);

    // At 0 ms the zero-length stage brings all three in at once, in orders 0, 1, 2.
    users.advance(0);
    QCOMPARE(in, (std::set<int>{0, 1, 2}));
    QCOMPARE(orders, (QList<int>{0, 1, 2}));
    // At 1 s the ramp from 3 to 1 over 2 s gives 2, so user 2 leaves the active set but is counted
    // as leaving while busy.
    users.advance(1000); // 2: the highest numbered leaves; user 2 still loads
    QCOMPARE(in, (std::set<int>{0, 1}));
    QCOMPARE(users.leaving(), 1);
    // At 2 s the target is 1; user 1 is free and goes at once, so only busy user 2 is still
    // leaving.
    users.advance(2000); // 1
    QCOMPARE(in, (std::set<int>{0}));
    QCOMPARE(users.leaving(), 1); // user 1 was free: out at once
    // At 3999 ms the grace that started at 1000 ms has 1 ms left, so nobody is cut yet.
    users.advance(3999);
    QVERIFY(cut.isEmpty());
    users.advance(4000); // user 2's grace is over
    QCOMPARE(cut, QList<int>{2});
    QCOMPARE(users.leaving(), 0);
    // The target stays at 1 until the 6 s hold ends at 8 s; the 1 s ramp to 3 then gives 2 at 8.5
    // s, and the freed number 1 is reused.
    users.advance(5000);
    users.advance(8500); // ramping back: 2 at 8.5 s
    QCOMPARE(in, (std::set<int>{0, 1}));
    users.advance(9000);
    QCOMPARE(in, (std::set<int>{0, 1, 2}));
    // The count changes when a user is asked to leave, not when a busy one is cut, so nothing is
    // added at 4000 ms.
    QCOMPARE(counts, (QList<int>{3, 2, 1, 2, 3}));
    QCOMPARE(users.active(), 3);
}

void TestStages::options_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("problem"); // empty: read
    QTest::addColumn<int>("users");
    QTest::addColumn<int>("duration");
    // Users are the highest target, 10, and the duration is the stages' sum, 30 + 120 + 30 = 180
    // s.
    QTest::newRow("alone") << QStringList{u"--stages"_s, u"30s:10,2m:10,30s:0"_s} << QString() << 10
                           << 180;
    // Ten users split over 3 copies give 4, 3, 3, so copy 2 runs 3 users for the full 60 s.
    QTest::newRow("copy 2 of 3") << QStringList{u"--stages"_s, u"1m:10"_s, u"--stage-share"_s,
                                                u"2/3"_s}
                                 << QString() << 3 << 60;
    QTest::newRow("with duration")
        << QStringList{u"--stages"_s, u"1m:10"_s, u"--duration"_s, u"5"_s}
        << u"--stages sets the run's length"_s << 0 << 0;
    QTest::newRow("with loads") << QStringList{u"--stages"_s, u"1m:10"_s, u"--loads"_s, u"5"_s}
                                << u"--stages sets the run's length"_s << 0 << 0;
    QTest::newRow("with users") << QStringList{u"--stages"_s, u"1m:10"_s, u"--users"_s, u"5"_s}
                                << u"--stages sets the users"_s << 0 << 0;
    // Alone, one copy may run at most 64 users, so a target of 65 is refused.
    QTest::newRow("over the users of one copy")
        << QStringList{u"--stages"_s, u"1m:65"_s} << u"target \"65\""_s << 0 << 0;
    // A highest target of 2 cannot give each of 3 copies a user.
    QTest::newRow("fewer than the copies")
        << QStringList{u"--stages"_s, u"1m:2"_s, u"--copies"_s, u"3"_s}
        << u"fewer than the 3 copies"_s << 0 << 0;
    QTest::newRow("share alone") << QStringList{u"--stage-share"_s, u"1/2"_s, u"--duration"_s,
                                                u"5"_s}
                                 << u"--stage-share goes with --stages"_s << 0 << 0;
    QTest::newRow("share out of range")
        << QStringList{u"--stages"_s, u"1m:10"_s, u"--stage-share"_s, u"3/2"_s}
        << u"--stage-share takes I/N"_s << 0 << 0;
    // A rate of starts: the stages may ramp it, and --users stays.
    QTest::newRow("rate stages") << QStringList{u"--rate"_s, u"stages"_s,  u"--stages"_s,
                                                u"1m:500"_s, u"--users"_s, u"5"_s}
                                 << QString() << 5 << 60;
    QTest::newRow("rate stages without stages")
        << QStringList{u"--rate"_s, u"stages"_s, u"--duration"_s, u"5"_s}
        << u"--rate stages goes with --stages"_s << 0 << 0;
    QTest::newRow("a rate beside stages")
        << QStringList{u"--rate"_s, u"3"_s, u"--stages"_s, u"1m:5"_s} << u"write --rate stages"_s
        << 0 << 0;
    QTest::newRow("rate 0") << QStringList{u"--rate"_s, u"0"_s, u"--duration"_s, u"5"_s}
                            << u"--rate takes starts per second above 0"_s << 0 << 0;
    QTest::newRow("rate not a number")
        << QStringList{u"--rate"_s, u"fast"_s, u"--duration"_s, u"5"_s}
        << u"--rate takes starts per second"_s << 0 << 0;
    QTest::newRow("dropped_rate without a rate")
        << QStringList{u"--fail-if"_s, u"dropped_rate<1%"_s, u"--duration"_s, u"5"_s}
        << u"dropped_rate goes with --rate"_s << 0 << 0;
}

// With a bad value the run says one line (and exits 2, as for the other options).
void TestStages::options() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, problem);
    // Every call needs --list, so a one-address list file is written into a folder removed with
    // the test.
    QTemporaryDir folder;
    QFile list(folder.filePath(u"list.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("http://127.0.0.1/\n");
    list.close();
    const auto read = parseHeadless(QStringList{u"--list"_s, list.fileName()} + arguments);
    if (const QString* wrong = std::get_if<QString>(&read)) {
        QVERIFY2(!problem.isEmpty(), qPrintable(*wrong));
        QVERIFY2(wrong->contains(problem), qPrintable(*wrong));
        // Rows that expect a problem stop here, so their user and duration columns are never read.
        return;
    }
    QVERIFY(problem.isEmpty());
    const HeadlessOptions& options = std::get<HeadlessOptions>(read);
    QFETCH(int, users);
    QFETCH(int, duration);
    QCOMPARE(options.users, users);
    QCOMPARE(options.duration, std::optional<int>(duration));
    // Stages set the run's length by time, so no load count is set.
    QVERIFY(!options.loads);
}

// The copies' command lines, read as the copies read them: each runs its share, the shares
// add up to the stages' target at every second, and none is given --users or --duration.
void TestStages::copiesCommandLines() {
    QTemporaryDir folder;
    const QString list = folder.filePath(u"list.txt"_s);
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://127.0.0.1/\n");
    file.close();
    const auto read = parseHeadless(
        {u"--list"_s, list, u"--stages"_s, u"10s:7,5s:7,10s:3"_s, u"--copies"_s, u"3"_s});
    QVERIFY(std::holds_alternative<HeadlessOptions>(read));
    const HeadlessOptions& options = std::get<HeadlessOptions>(read);
    std::vector<StagedUsers> copies;
    // Indexed by index - 1 because copy numbers on the command line start at 1.
    std::vector<int> active(3, 0);
    int users = 0;
    for (int index = 1; index <= 3; ++index) {
        const QStringList arguments =
            options.copyArguments(folder.filePath(u"r-%1.csv"_s.arg(index))) +
            options.copyStageArguments(index);
        QVERIFY(!arguments.contains(u"--users"_s) && !arguments.contains(u"--duration"_s));
        // Parsing starts at --list, which drops whatever comes before it in the copy's command
        // line.
        const auto copy = parseHeadless(arguments.mid(arguments.indexOf(u"--list"_s)));
        if (const QString* wrong = std::get_if<QString>(&copy)) {
            QFAIL(qPrintable(*wrong));
        }
        const HeadlessOptions& own = std::get<HeadlessOptions>(copy);
        // Each copy runs for the whole 25 s, not a share of it.
        QCOMPARE(own.duration, std::optional<int>(25));
        users += own.users;
        StagedUsers::Hooks hooks;
        hooks.join = [](int, int, int) {};
        hooks.leave = [](int) {};
        hooks.busy = [](int) { return false; };
        hooks.cut = [](int) {};
        hooks.activeChanged = [&active, index](int count) { active[index - 1] = count; };
        // A grace of 0 and hooks that never report busy mean every leave takes effect at once.
        copies.emplace_back(*own.stages, own.stageCopy, own.stageCopies, own.users, 0, hooks);
    }
    // The copies' users must add up to the highest target, 7, as 3 + 2 + 2.
    QCOMPARE(users, 7);
    // Stepping every 500 ms to 26 s goes past the 25 s end; at 5000 ms, for example, the ramp
    // gives 3.5, floored to 3, and the three copies' active counts must add up to that exact
    // figure.
    for (qint64 ms = 0; ms <= 26'000; ms += 500) {
        for (StagedUsers& copy : copies) {
            copy.advance(ms);
        }
        QCOMPARE(active[0] + active[1] + active[2], options.stages->at(ms));
    }
}

QTEST_GUILESS_MAIN(TestStages)
#include "tst_stages.moc"
