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
    const QString spec = u"1s:1,30s:6"_s;
    const auto stages = std::get<LoadStages>(LoadStages::parse(spec, 64));
    const qint64 startMs = (QDateTime::currentMSecsSinceEpoch() / 1000 + 16) * 1000;
    const QString startAt = QDateTime::fromMSecsSinceEpoch(startMs, Qt::UTC).toString(Qt::ISODate);
    QProcess program;
    folder.start(program, {u"--headless"_s, u"--list"_s, list, u"--stages"_s, spec, u"--delay"_s,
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

QTEST_GUILESS_MAIN(TestShape)
#include "e2e_shape.moc"
