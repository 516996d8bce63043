// Loads started at a rate, driven by hand: starts per second, a start dropped when every user
// is busy and never made up, and the dropped_rate threshold a run judges on its own figures.
#include "loadstatistics.h"
#include "pacedrun.h"
#include "ratepacer.h"
#include "threshold.h"

#include <QtTest>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

class TestPacing : public QObject {
    Q_OBJECT
private slots:
    void startsAndDrops_data();
    void startsAndDrops();
    void usersInTurn();
    void lateStartIsDropped();
    void rampedRate();
    void droppedRate_data();
    void droppedRate();
    void copyLineReadBack();
};

namespace {
// Users whose loads last `loadMs` from their step; the pacer driven every `tickMs`.
struct Site {
    qint64 now = 0;
    qint64 loadMs = 0;
    std::map<int, qint64> openUntil;
    std::map<qint64, int> startsIn; // second: starts made
    RatePacer::Hooks hooks() {
        return {[this](int user) { return openUntil.count(user) && openUntil[user] > now; },
                [this](int user) {
                    openUntil[user] = now + loadMs;
                    ++startsIn[now / 1000];
                }};
    }
};
} // namespace

void TestPacing::startsAndDrops_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("users");
    QTest::addColumn<int>("loadMs");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("made");
    QTest::addColumn<int>("dropped");
    // Enough users: every start is made, whatever the site's speed.
    QTest::newRow("fast site") << 5.0 << 2 << 100 << 10 << 50 << 0;
    QTest::newRow("slow site, users enough") << 5.0 << 20 << 3000 << 10 << 50 << 0;
    // 5 a second held 3 s need 15 users: 10 take the first 10 starts of each 3 s, the next 5
    // find none; the last second's 5 are made.
    QTest::newRow("slow site, too few users") << 5.0 << 10 << 3000 << 10 << 35 << 15;
    QTest::newRow("half a start a second") << 0.5 << 1 << 100 << 10 << 5 << 0;
    QTest::newRow("one user, two seconds a load") << 1.0 << 1 << 2000 << 10 << 5 << 5;
}

void TestPacing::startsAndDrops() {
    QFETCH(double, rate);
    QFETCH(int, users);
    QFETCH(int, loadMs);
    QFETCH(int, seconds);
    QFETCH(int, made);
    QFETCH(int, dropped);
    Site site;
    site.loadMs = loadMs;
    RatePacer pacer([rate](qint64) { return rate; }, users, site.hooks());
    for (site.now = 0; site.now < seconds * 1000; site.now += 10) {
        pacer.advance(site.now);
    }
    const RatePacer::Figures& figures = pacer.figures();
    QCOMPARE(figures.asked, qint64(rate * seconds));
    QCOMPARE(figures.dropped, qint64(dropped));
    QCOMPARE(figures.asked - figures.dropped, qint64(made));
    for (const auto& [second, count] : site.startsIn) {
        QVERIFY2(count <= std::ceil(rate), qPrintable(QString::number(second)));
    }
    if (dropped > 0) {
        QVERIFY(figures.worstDropped > 0 && figures.worstSecond >= 0);
        QVERIFY(figures.worstDropped <= std::ceil(rate));
    }
}

// The users take the starts in turn, not the first free one each time.
void TestPacing::usersInTurn() {
    Site site;
    site.loadMs = 10;
    QList<int> order;
    RatePacer::Hooks hooks = site.hooks();
    hooks.step = [&](int user) { order.append(user); };
    RatePacer pacer([](qint64) { return 2.0; }, 3, hooks);
    for (site.now = 0; site.now <= 3000; site.now += 10) {
        pacer.advance(site.now);
    }
    QCOMPARE(order, (QList<int>{0, 1, 2, 0, 1, 2, 0}));
}

// A program held up for 3 s makes the starts of those seconds no later: they are dropped,
// and the pace goes on from the moment it is back.
void TestPacing::lateStartIsDropped() {
    Site site;
    RatePacer pacer([](qint64) { return 4.0; }, 4, site.hooks());
    pacer.advance(0);
    site.now = 3500;
    pacer.advance(site.now);
    // Due at 0.25 .. 3.5 s: the ones due 2.5 s and later are within a second and are made.
    QCOMPARE(pacer.figures().asked, qint64(15));
    QCOMPARE(pacer.figures().dropped, qint64(9));
    QCOMPARE(site.startsIn[3], 5); // 2.5, 2.75, 3.0, 3.25, 3.5: made at once, not more
}

// The rate follows a ramp: none while it is 0, then faster as it rises.
void TestPacing::rampedRate() {
    Site site;
    RatePacer pacer([](qint64 ms) { return ms < 2000   ? 0.0
                                           : ms < 4000 ? 2.0
                                                       : 4.0; }, 8,
                    site.hooks());
    for (site.now = 0; site.now < 6000; site.now += 10) {
        pacer.advance(site.now);
    }
    QCOMPARE(site.startsIn[0] + site.startsIn[1], 0);
    QCOMPARE(site.startsIn[2], 2);
    QCOMPARE(site.startsIn[3], 2);
    QCOMPARE(site.startsIn[4], 4);
    QCOMPARE(site.startsIn[5], 4);
}

void TestPacing::droppedRate_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<int>("asked"); // -1: no starts known (a report of files alone)
    QTest::addColumn<int>("dropped");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("said");
    QTest::newRow("held") << u"dropped_rate<1%"_s << 1000 << 9 << true << u"over 1000 starts"_s;
    QTest::newRow("failed") << u"dropped_rate<1%"_s << 1000 << 10 << false << u"over 1000"_s;
    QTest::newRow("fraction") << u"dropped_rate<=0.2"_s << 10 << 2 << true << u"over 10"_s;
    QTest::newRow("no starts known")
        << u"dropped_rate<1%"_s << -1 << 0 << false << u"no starts known"_s;
}

void TestPacing::droppedRate() {
    QFETCH(QString, rule);
    QFETCH(int, asked);
    QFETCH(int, dropped);
    QFETCH(bool, passed);
    QFETCH(QString, said);
    const auto threshold = Threshold::parse(rule);
    QVERIFY(std::holds_alternative<Threshold>(threshold));
    const LoadStatistics loads;
    const std::optional<StartCounts> starts =
        asked < 0 ? std::nullopt : std::optional(StartCounts{asked, dropped});
    const ThresholdResult result = evaluate(std::get<Threshold>(threshold), loads, starts);
    QCOMPARE(result.passed, passed);
    QVERIFY2(result.describe().contains(said), qPrintable(result.describe()));
    // Dropped starts have no address.
    QVERIFY(std::holds_alternative<QString>(Threshold::parse(rule + u"@http://a/"_s)));
}

// A copy's line of its starts, as the run of copies reads it back (and nothing else as one).
void TestPacing::copyLineReadBack() {
    RatePacer::Figures figures;
    figures.asked = 150;
    figures.dropped = 12;
    figures.worstDropped = 5;
    figures.worstSecond = 14;
    const QString line = u"vantrel: "_s + droppedLine(figures);
    QCOMPARE(line, u"vantrel: dropped starts: 12 of 150 asked (worst second: 5, at 14 s)"_s);
    const auto read = startsIn(line);
    QVERIFY(read);
    QCOMPARE(read->asked, qint64(150));
    QCOMPARE(read->dropped, qint64(12));
    QVERIFY(!startsIn(u"vantrel: 3 of 9 results lines could not be written to r.csv"_s));
    QVERIFY(!startsIn(droppedLine(figures))); // a summary's line, not a copy's
}

QTEST_GUILESS_MAIN(TestPacing)
#include "tst_pacing.moc"
