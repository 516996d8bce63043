// The shape of a run's load over time, with the real browser against the loopback server:
// users joining as the stages ramp up, and what each line says of them.
#include "httpfixture.h"
#include "loadrecord.h"
#include "loadstages.h"
#include "programrun.h"

#include <QDateTime>
#include <QProcess>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

class TestShape : public QObject {
    Q_OBJECT
private slots:
    void rampOfUsers();
    void rateAgainstASlowSite();
    void rateInCopies();

private:
    HttpFixture m_server;
};

// From 1 user to 6 over 30 s (1s:1,30s:6), a step a second each: the lines started in each
// second, the requests the server saw in it, and each line's active_users all follow the
// ramp within one user (a user that joins takes its first step a second later). The run
// starts at a moment given ahead, so that the stages' clock is known here.
void TestShape::rampOfUsers() {
    ProgramFolder folder;
    QVERIFY(folder.ready());
    const QString list = folder.writeList({m_server.page(u"Ramp"_s)});
    const QString stagesText = u"1s:1,30s:6"_s;
    const auto stages = std::get<LoadStages>(LoadStages::parse(stagesText, 64));
    const qint64 startMs = (QDateTime::currentMSecsSinceEpoch() / 1000 + 16) * 1000;
    const QString startAt = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODate);
    QProcess program;
    folder.start(program,
                 {u"--headless"_s, u"--list"_s, list, u"--stages"_s, stagesText, u"--delay"_s,
                  u"1"_s, u"--start-at"_s, startAt, u"--results"_s, u"ramp.csv"_s});
    QVERIFY(finished(program, 70000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(err));
    QVERIFY2(!err.contains(u"late"_s), qPrintable(err)); // the run started at its moment

    const QStringList columns = LoadRecord::columns();
    const qsizetype time = columns.indexOf(u"time"_s);
    const qsizetype active = columns.indexOf(u"active_users"_s);
    const qsizetype outcome = columns.indexOf(u"outcome"_s);
    std::map<qint64, int> linesIn;    // second of the run: lines started in it
    std::map<qint64, int> requestsIn; // ... and requests the server had
    const QList<QStringList> rows = resultRows(folder.path(u"ramp.csv"_s));
    QVERIFY(rows.size() > 60);
    for (const QStringList& row : rows) {
        const qint64 at =
            QDateTime::fromString(row[time], Qt::ISODateWithMs).toMSecsSinceEpoch() - startMs;
        QVERIFY2(at >= 0 && at < stages.totalMs() + 1000, qPrintable(row.join(u',')));
        ++linesIn[at / 1000];
        const int expected = stages.at(at);
        const int said = row[active].toInt();
        QVERIFY2(said >= expected - 1 && said <= expected + 1,
                 qPrintable(u"%1 at %2 ms: %3 users"_s.arg(row.join(u',')).arg(at).arg(expected)));
        QVERIFY2(row[outcome] == u"ok"_s || row.join(u',').contains(u"run ended"_s),
                 qPrintable(row.join(u',')));
    }
    for (qsizetype i = 0; i < m_server.times().size(); ++i) {
        if (m_server.targets()[i].startsWith(u"/page"_s)) {
            ++requestsIn[(m_server.times()[i] - startMs) / 1000];
        }
    }
    // The seconds well inside the run (its first and last are partial).
    for (qint64 second = 2; second < stages.totalMs() / 1000; ++second) {
        const int users = stages.at(second * 1000);
        const QString at = u"second %1: %2 users, %3 lines, %4 requests"_s.arg(second)
                               .arg(users)
                               .arg(linesIn[second])
                               .arg(requestsIn[second]);
        QVERIFY2(linesIn[second] >= users - 1 && linesIn[second] <= users + 1, qPrintable(at));
        QVERIFY2(requestsIn[second] >= linesIn[second] - 1 &&
                     requestsIn[second] <= linesIn[second] + 1,
                 qPrintable(at));
    }
}

// 5 starts a second for 20 s against a page the server holds 3 s, with 10 users at most: a
// user takes a start about every 3.x s, so the 10 make some 3 a second and the rest are
// dropped (with loads of 3 s, 10 in each 3 s of 15: a third; slower loads drop more). Each
// start made is one load and one line, the dropped ones none; no second makes up for
// dropped starts; the summary and the threshold say the run's figures.
void TestShape::rateAgainstASlowSite() {
    ProgramFolder folder;
    QVERIFY(folder.ready());
    const QString list = folder.writeList({m_server.page(u"Slow"_s, u"ffffff"_s, 3000)});
    const auto before = m_server.targets().size();
    QProcess program;
    folder.start(program, {u"--headless"_s, u"--list"_s, list, u"--rate"_s, u"5"_s, u"--users"_s,
                           u"10"_s, u"--duration"_s, u"20"_s, u"--fail-if"_s, u"dropped_rate<1%"_s,
                           u"--results"_s, u"rate.csv"_s});
    QVERIFY(finished(program, 80000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(program.exitCode() == 4, qPrintable(err));

    const QRegularExpressionMatch summary =
        QRegularExpression(u"dropped starts: (\\d+) of (\\d+) asked \\(worst second: (\\d+), "_s)
            .match(out);
    QVERIFY2(summary.hasMatch(), qPrintable(out));
    const int dropped = summary.captured(1).toInt();
    const int asked = summary.captured(2).toInt();
    const int worst = summary.captured(3).toInt();
    const QString figures = u"%1 dropped of %2, worst %3"_s.arg(dropped).arg(asked).arg(worst);
    QVERIFY2(asked >= 99 && asked <= 101, qPrintable(figures));
    QVERIFY2(dropped >= 20 && dropped <= 60, qPrintable(figures));
    QVERIFY2(worst >= 1 && worst <= 5, qPrintable(figures));
    QVERIFY2(err.contains(u"vantrel: threshold failed: dropped_rate<1%: "_s) &&
                 err.contains(u"over %1 starts asked"_s.arg(asked)),
             qPrintable(err));

    // One line for each start made, none for a dropped one.
    const QList<QStringList> rows = resultRows(folder.path(u"rate.csv"_s));
    QCOMPARE(rows.size(), asked - dropped);
    // The loads' starts, by second from the first: the pace, never more.
    const qsizetype time = LoadRecord::columns().indexOf(u"time"_s);
    std::vector<qint64> starts;
    for (const QStringList& row : rows) {
        starts.push_back(QDateTime::fromString(row[time], Qt::ISODateWithMs).toMSecsSinceEpoch());
    }
    std::sort(starts.begin(), starts.end());
    std::map<qint64, int> startsIn;
    for (const qint64 start : starts) {
        ++startsIn[(start - starts.front()) / 1000];
    }
    for (const auto& [second, count] : startsIn) {
        QVERIFY2(count <= 6, qPrintable(u"%1 starts in second %2"_s.arg(count).arg(second)));
    }
    // The server had a request for each load made (the engine's first ones may come together
    // as it starts up, so not counted by the second).
    const auto requests =
        std::count_if(m_server.targets().begin() + before, m_server.targets().end(),
                      [](const QString& t) { return t.startsWith(u"/page"_s); });
    QVERIFY2(requests >= rows.size() - 1 && requests <= rows.size() + 1,
             qPrintable(u"%1 requests, %2 lines"_s.arg(requests).arg(rows.size())));
}

// Two copies share a rate of 2 a second, each 1 a second with one user, against a page held
// 3 s: each copy drops the starts its user is busy for, and the run of copies adds their
// figures up for its summary and its threshold.
void TestShape::rateInCopies() {
    ProgramFolder folder;
    QVERIFY(folder.ready());
    const QString list = folder.writeList({m_server.page(u"Shared"_s, u"ffffff"_s, 3000)});
    QProcess program;
    folder.start(program, {u"--headless"_s, u"--list"_s, list, u"--rate"_s, u"2"_s, u"--users"_s,
                           u"1"_s, u"--copies"_s, u"2"_s, u"--duration"_s, u"8"_s, u"--fail-if"_s,
                           u"dropped_rate<1%"_s, u"--results"_s, u"c.csv"_s});
    QVERIFY(finished(program, 60000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(program.exitCode() == 4, qPrintable(err));
    const QRegularExpressionMatch summary =
        QRegularExpression(u"dropped starts: (\\d+) of (\\d+) asked, all copies"_s).match(out);
    QVERIFY2(summary.hasMatch(), qPrintable(out));
    const int dropped = summary.captured(1).toInt();
    const int asked = summary.captured(2).toInt();
    // 8 a copy; a user busy 3 s and more takes at most one start in 3.
    QVERIFY2(asked >= 15 && asked <= 18, qPrintable(out));
    QVERIFY2(dropped >= asked / 2 && dropped < asked, qPrintable(out));
    const int lines = static_cast<int>(resultRows(folder.path(u"c-1.csv"_s)).size() +
                                       resultRows(folder.path(u"c-2.csv"_s)).size());
    QCOMPARE(lines, asked - dropped);
    QVERIFY2(err.contains(u"over %1 starts asked"_s.arg(asked)), qPrintable(err));
    QVERIFY2(!err.contains(u"vantrel: dropped starts"_s), qPrintable(err)); // the copies' own
}

QTEST_GUILESS_MAIN(TestShape)
#include "e2e_shape.moc"
