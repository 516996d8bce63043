// Where the site bends: the loads by the users active when each started, the seconds when the
// load generator was busy, and the first level at which a rule fails.
#include "loadlevels.h"
#include "report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A load at `users` active users, `second` s into the run.
LoadRecord load(std::optional<int> users, qint64 ms, LoadOutcome outcome = LoadOutcome::ok,
                double second = 0, std::optional<double> hostBusy = std::nullopt) {
    LoadRecord record;
    record.startMs = 1'800'000'000'000 + static_cast<qint64>(second * 1000);
    record.address = u"http://h/a"_s;
    record.outcome = outcome;
    record.ms = ms;
    record.hostBusy = hostBusy;
    record.activeUsers = users;
    return record;
}

using Loads = QList<LoadRecord>;

// Ten loads at each of 1, 2 and 4 users: ms 100..1000 plus 1000 per step up, so that p50 and
// p95 of a level are its 5th and 10th values.
Loads ramp() {
    Loads loads;
    int step = 0;
    for (const int users : {1, 2, 4}) {
        for (int i = 1; i <= 10; ++i) {
            loads.append(load(users, step * 1000 + i * 100));
        }
        ++step;
    }
    return loads;
}

} // namespace

class TestLoadLevels : public QObject {
    Q_OBJECT
private slots:
    void levels();
    void busySeconds_data();
    void busySeconds();
    void firstFailingLevel_data();
    void firstFailingLevel();
    void reportShowsItOnlyWhereTheLoadVaries_data();
    void reportShowsItOnlyWhereTheLoadVaries();
    void htmlChartDrawsTheLevels();
};

// Levels in ascending order whatever the order of the lines; a cut-off load counts as a load
// but has no load time; HTTP errors and failed loads are the errors; a line without
// active_users is at no level.
void TestLoadLevels::levels() {
    LoadLevels levels;
    levels.add(load(3, 900, LoadOutcome::failed));
    levels.add(load(1, 100));
    levels.add(load(3, 50'000, LoadOutcome::cutOff));
    levels.add(load(1, 300, LoadOutcome::httpError));
    levels.add(load(std::nullopt, 99'999));
    levels.add(load(3, 500));
    levels.add(load(1, 200));
    levels.add(load(3, 700));
    QVERIFY(levels.varies());
    const auto rows = levels.levels();
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(rows[0].users, 1);
    QCOMPARE(rows[0].loads, 3);
    QCOMPARE(rows[0].p50Ms.value_or(-1), 200.0);
    QCOMPARE(rows[0].p95Ms.value_or(-1), 300.0);
    QCOMPARE(rows[0].errorRate(), 1.0 / 3);
    QCOMPARE(rows[1].users, 3);
    QCOMPARE(rows[1].loads, 4);
    QCOMPARE(rows[1].p50Ms.value_or(-1), 700.0); // of 500, 700, 900: the cut one is not in
    QCOMPARE(rows[1].p95Ms.value_or(-1), 900.0);
    QCOMPARE(rows[1].errorRate(), 0.25);

    LoadLevels one;
    one.add(load(5, 100));
    one.add(load(std::nullopt, 100));
    one.add(load(5, 200));
    QVERIFY(!one.varies());
}

void TestLoadLevels::busySeconds_data() {
    QTest::addColumn<QList<double>>("starts"); // s into the run
    QTest::addColumn<QList<double>>("busy");   // host_busy of each
    QTest::addColumn<QString>("text");
    QTest::newRow("never busy") << QList<double>{0, 1, 2} << QList<double>{10, 50, 10} << QString();
    QTest::newRow("90 is not above 90")
        << QList<double>{0, 5} << QList<double>{90, 90} << QString();
    QTest::newRow("ranges and a single second")
        << QList<double>{0, 12.2, 13, 14.9, 15.5, 20, 40.7}
        << QList<double>{10, 91, 95, 99, 92, 10, 100} << u"12-15 s, 40 s"_s;
    QTest::newRow("out of order, counted from the first start")
        << QList<double>{41, 3, 2, 40, 1.5} << QList<double>{99, 99, 99, 99, 0}
        << u"0-1 s, 38-39 s"_s;
    QTest::newRow("two in one second")
        << QList<double>{0, 7.1, 7.9} << QList<double>{0, 95, 95} << u"7 s"_s;
}

// The seconds, from the run's first start, in which a load started with the host busy above
// 90 %, merged into ranges; any line counts, with or without a level.
void TestLoadLevels::busySeconds() {
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, busy);
    QFETCH(QString, text);
    LoadLevels levels;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        levels.add(load(i == starts.size() - 1 ? std::nullopt : std::optional<int>(1 + i % 2), 100,
                        LoadOutcome::ok, starts[i], busy[i]));
    }
    QCOMPARE(LoadLevels::spansText(levels.busySeconds()), text);
}

void TestLoadLevels::firstFailingLevel_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<Loads>("loads");
    QTest::addColumn<int>("verdicts"); // rules judged by level
    QTest::addColumn<int>("users");    // first failing level, 0: none
    QTest::addColumn<QString>("text");
    // p95 of the levels of ramp(): 1000, 2000, 3000 ms; p50 500, 1500, 2500.
    QTest::newRow("p95 fails from the middle")
        << u"p95:ms<1500"_s << ramp() << 1 << 2
        << u"p95 at or above 1500 ms from 2 users (2000 ms over 10 loads)"_s;
    QTest::newRow("a value equal to the bound fails <")
        << u"p95:ms<1000"_s << ramp() << 1 << 1 << u"p95 at or above 1000 ms from 1 users"_s;
    QTest::newRow("and keeps <=") << u"p95:ms<=1000"_s << ramp() << 1 << 2
                                  << u"p95 above 1000 ms from 2 users"_s;
    QTest::newRow("a rule in seconds")
        << u"p50:ms<2s"_s << ramp() << 1 << 4 << u"p50 at or above 2000 ms from 4 users"_s;
    QTest::newRow("held at every level")
        << u"max:ms<3001"_s << ramp() << 1 << 0 << u"held at every level"_s;
    QTest::newRow("a lower bound")
        << u"p50:ms>=1000"_s << ramp() << 1 << 1 << u"p50 below 1000 ms from 1 users"_s;
    Loads errors = ramp();
    errors[25].outcome = LoadOutcome::failed; // at 4 users: 1 of 10
    QTest::newRow("a rate") << u"failed_rate<5%"_s << errors << 1 << 4
                            << u"failed_rate at or above 5 % from 4 users (10 % over 10 loads)"_s;
    // A level whose loads have no LCP says nothing: the rule is judged where it is measured.
    Loads lcp = ramp();
    lcp[15].lcpMs = 3000;
    QTest::newRow("unmeasured levels are passed over")
        << u"p75:lcp_ms<2500"_s << lcp << 1 << 2 << u"p75 of lcp_ms at or above 2500 ms"_s;
    QTest::newRow("a rule for one address is not judged by level")
        << u"p95:ms<1500@http://h/a"_s << ramp() << 0 << 0 << QString();
    QTest::newRow("nor dropped starts") << u"dropped_rate<1%"_s << ramp() << 0 << 0 << QString();
}

// Each rule over all loads is judged on each level's loads from the fewest users up, and the
// first level it fails at is named.
void TestLoadLevels::firstFailingLevel() {
    QFETCH(QString, rule);
    QFETCH(Loads, loads);
    QFETCH(int, verdicts);
    QFETCH(int, users);
    QFETCH(QString, text);
    const auto parsed = Threshold::parse(rule);
    QVERIFY(std::holds_alternative<Threshold>(parsed));
    LoadLevels levels;
    for (const LoadRecord& record : loads) {
        levels.add(record);
    }
    const auto judged = levels.verdicts({std::get<Threshold>(parsed)});
    QCOMPARE(int(judged.size()), verdicts);
    if (verdicts == 0) {
        return;
    }
    QCOMPARE(judged[0].firstFailingUsers.value_or(0), users);
    QVERIFY2(judged[0].describe().startsWith(text), qPrintable(judged[0].describe()));
}

void TestLoadLevels::reportShowsItOnlyWhereTheLoadVaries_data() {
    QTest::addColumn<Loads>("loads");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no active_users")
        << Loads{load(std::nullopt, 100), load(std::nullopt, 200)} << false;
    QTest::newRow("one level") << Loads{load(3, 100), load(3, 200), load(std::nullopt, 300)}
                               << false;
    QTest::newRow("a ramp") << ramp() << true;
}

// Text, JSON and HTML give where the site bends only for loads at more than one level; other
// files' reports stay as they were.
void TestLoadLevels::reportShowsItOnlyWhereTheLoadVaries() {
    QFETCH(Loads, loads);
    QFETCH(bool, shown);
    Report report;
    for (LoadRecord record : loads) {
        record.hostBusy = 95;
        report.add(record);
    }
    const auto parsed = Threshold::parse(u"p95:ms<1500"_s);
    report.setThresholds({std::get<Threshold>(parsed)});
    const QString text = report.render(u"text"_s);
    QCOMPARE(text.contains(u"where it bends"_s), shown);
    QCOMPARE(report.render(u"html"_s).contains(u"<h2>Where it bends</h2>"_s), shown);
    const QJsonObject json = QJsonDocument::fromJson(report.render(u"json"_s).toUtf8()).object();
    QCOMPARE(json.contains(u"load_levels"_s), shown);
    if (!shown) {
        return;
    }
    QVERIFY2(text.contains(u"p95:ms<1500: p95 at or above 1500 ms from 2 users"_s),
             qPrintable(text));
    QVERIFY2(text.contains(u"The load generator was busy above 90 % at 0 s"_s), qPrintable(text));
    const QJsonObject levels = json.value(u"load_levels"_s).toObject();
    const QJsonArray rows = levels.value(u"levels"_s).toArray();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[2].toObject().value(u"active_users"_s).toInt(), 4);
    QCOMPARE(rows[2].toObject().value(u"p95_ms"_s).toDouble(), 3000.0);
    const QJsonObject verdict = levels.value(u"thresholds"_s).toArray().at(0).toObject();
    QCOMPARE(verdict.value(u"first_failing_users"_s).toInt(), 2);
}

// The chart of the HTML report is well-formed SVG: p50 and p95 drawn through every level from
// left to right, a slower level higher up, and the first failing level's mark where that
// level's points are.
void TestLoadLevels::htmlChartDrawsTheLevels() {
    Report report;
    for (const LoadRecord& record : ramp()) {
        report.add(record);
    }
    report.setThresholds({std::get<Threshold>(Threshold::parse(u"p95:ms<1500"_s))});
    const QString html = report.render(u"html"_s);
    const qsizetype from = html.indexOf(u"<h2>Where it bends</h2>"_s);
    QVERIFY(from >= 0);
    const qsizetype start = html.indexOf(u"<svg"_s, from);
    const qsizetype end = html.indexOf(u"</svg>"_s, start) + 6;
    QXmlStreamReader svg(html.mid(start, end - start));
    QList<QList<QPointF>> lines;
    QMap<QString, double> circleX; // by the title's level
    QList<double> dashedX;
    while (!svg.atEnd()) {
        if (svg.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = svg.attributes();
        if (svg.name() == u"polyline"_s) {
            QList<QPointF> points;
            for (const QString& pair :
                 attributes.value(u"points"_s).toString().split(u' ', Qt::SkipEmptyParts)) {
                points.append(
                    {pair.section(u',', 0, 0).toDouble(), pair.section(u',', 1, 1).toDouble()});
            }
            lines.append(points);
        } else if (svg.name() == u"circle"_s) {
            const double x = attributes.value(u"cx"_s).toDouble();
            svg.readNextStartElement();
            circleX.insert(svg.readElementText().section(u' ', 0, 0), x);
        } else if (svg.name() == u"line"_s && attributes.hasAttribute(u"stroke-dasharray"_s) &&
                   attributes.value(u"x1"_s) == attributes.value(u"x2"_s)) {
            dashedX.append(attributes.value(u"x1"_s).toDouble());
        }
    }
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
    QCOMPARE(lines.size(), 2); // p50, p95
    for (const QList<QPointF>& line : lines) {
        QCOMPARE(line.size(), 3);
        QVERIFY(line[0].x() < line[1].x() && line[1].x() < line[2].x());
        QVERIFY(line[0].y() > line[1].y() && line[1].y() > line[2].y());
    }
    QVERIFY(lines[0][2].y() > lines[1][2].y()); // p95 above p50
    QCOMPARE(dashedX, QList<double>{circleX.value(u"2"_s)});
}

QTEST_GUILESS_MAIN(TestLoadLevels)
#include "tst_loadlevels.moc"
