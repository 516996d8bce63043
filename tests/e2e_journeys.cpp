// Journeys run as load: Chrome DevTools Recorder recordings through a small shop, by several
// users each with its own row of a data file, every step one line that matches what the shop
// saw; a step whose element never comes; a run ended in the middle of a journey; input that the
// page takes for a person's; recordings and data that refuse the run before anything loads.
#include "csvreader.h"
#include "httpfixture.h"
#include "loadrecord.h"
#include "programrun.h"
#include "shopfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// A results file's lines, each by its column names.
QList<QHash<QString, QString>> lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QList<QStringList> rows = readCsv(file.readAll());
    QList<QHash<QString, QString>> read;
    for (const QStringList& row : rows.mid(1)) {
        QHash<QString, QString> line;
        for (qsizetype i = 0; i < rows.first().size(); ++i) {
            line.insert(rows.first()[i], row.value(i));
        }
        read.append(line);
    }
    return read;
}

int counted(const QList<QHash<QString, QString>>& all,
            const std::function<bool(const QHash<QString, QString>&)>& which) {
    return static_cast<int>(std::count_if(all.begin(), all.end(), which));
}

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(VT_JOURNEYS_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestJourneys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void usersEachWithTheirRow();
    void copiesTakeTheirUsersRows();
    void stepThatNeverComesFailsOnce();
    void signalInTheMiddleOfAJourney();
    void inputIsAPersons();
    void refusedBeforeAnythingLoads_data();
    void refusedBeforeAnythingLoads();

private:
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(m_dir->path(name));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
        }
        return m_dir->path(name);
    }
    // A data file of `users` rows: base, user, password.
    QString dataFile(int users) {
        QByteArray csv = "base,user,password\r\n";
        for (int i = 1; i <= users; ++i) {
            const QString name = u"user%1"_s.arg(i);
            m_shop->users.insert(name, u"pw,\"%1\""_s.arg(i)); // a comma and quotes in a value
            csv += m_shop->base().toUtf8() + ',' + name.toUtf8() + ",\"pw,\"\"" +
                   QByteArray::number(i) + "\"\"\"\r\n";
        }
        return write(u"users.csv"_s, csv);
    }

    std::unique_ptr<ShopFixture> m_shop; // a shop of its own for each test
    std::unique_ptr<ProgramFolder> m_dir;
};

void TestJourneys::init() {
    m_shop = std::make_unique<ShopFixture>();
    QVERIFY(m_shop->listening());
    m_dir = std::make_unique<ProgramFolder>();
    QVERIFY(m_dir->ready());
}

// Three users run the checkout journey over and over for 40 s, each with its own row: each
// sign-in carried its row's credentials, each session's cart holds exactly the lamp its run
// added, and every step that asks the shop for something has one line per request.
void TestJourneys::usersEachWithTheirRow() {
    write(u"checkout.json"_s, fixture(u"checkout.json"_s));
    const QString list = m_dir->writeList({u"journey:checkout.json"_s});
    const QString data = dataFile(3);
    QProcess program;
    m_dir->start(program,
                 {u"--headless"_s, u"--list"_s, list, u"--data"_s, data, u"--users"_s, u"3"_s,
                  u"--delay"_s, u"1"_s, u"--duration"_s, u"40"_s, u"--results"_s, u"r.csv"_s});
    QVERIFY(finished(program, 120000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(program.exitCode() == 0, qPrintable(err));
    const auto all = lines(m_dir->path(u"r.csv"_s));
    QVERIFY(!all.isEmpty());

    // Every line is a step of the journey, and none failed.
    for (const auto& line : all) {
        QCOMPARE(line[u"journey"_s], u"checkout.json"_s);
        QCOMPARE(line[u"journey_steps"_s], u"15"_s);
        QVERIFY2(line[u"outcome"_s] != u"failed"_s, qPrintable(line[u"error"_s]));
    }
    const auto step = [&all](int number, const QString& outcome = {}) {
        return counted(all, [&](const QHash<QString, QString>& line) {
            return line[u"step"_s] == QString::number(number) &&
                   (outcome.isEmpty() || line[u"outcome"_s] == outcome);
        });
    };
    // Each user completed runs, and each run's steps came in order, each once.
    for (int user = 1; user <= 3; ++user) {
        int expected = 1;
        int completed = 0;
        for (const auto& line : all) {
            if (line[u"user"_s] != QString::number(user)) {
                continue;
            }
            QCOMPARE(line[u"step"_s].toInt(), expected);
            const bool ends = !line[u"journey_ms"_s].isEmpty();
            QCOMPARE(ends, expected == 15 || line[u"outcome"_s] == u"cut-off"_s);
            if (ends && line[u"outcome"_s] == u"ok"_s) {
                ++completed;
                QVERIFY(line[u"journey_ms"_s].toLongLong() >= line[u"ms"_s].toLongLong());
            }
            expected = ends ? 1 : expected + 1;
        }
        QVERIFY2(completed >= 2, qPrintable(u"user %1 completed %2"_s.arg(user).arg(completed)));
    }

    // At the shop: every sign-in was a row's own, accepted; one per step 6 taken (the last may
    // have been cut off before or after it reached the shop).
    for (const ShopFixture::SignIn& signIn : m_shop->signIns()) {
        QVERIFY2(signIn.accepted, qPrintable(signIn.user));
    }
    const auto within = [](int atShop, int ok, int taken) {
        return atShop >= ok && atShop <= taken;
    };
    QVERIFY(within(static_cast<int>(m_shop->signIns().size()), step(6, u"ok"_s), step(6)));
    for (int user = 1; user <= 3; ++user) {
        const int signIns = static_cast<int>(std::count_if(
            m_shop->signIns().begin(), m_shop->signIns().end(),
            [user](const ShopFixture::SignIn& s) { return s.user == u"user%1"_s.arg(user); }));
        const int taken = counted(all, [user](const QHash<QString, QString>& line) {
            return line[u"user"_s] == QString::number(user) && line[u"step"_s] == u"6"_s &&
                   line[u"outcome"_s] == u"ok"_s;
        });
        QVERIFY2(signIns >= taken && signIns <= taken + 1,
                 qPrintable(u"user%1: %2 sign-ins, %3 lines"_s.arg(user).arg(signIns).arg(taken)));
    }
    // Each session's cart holds exactly what its run added: one lamp, or nothing where the
    // run ended before.
    int lamps = 0;
    for (const ShopFixture::Cart& cart : m_shop->carts()) {
        QVERIFY(cart.items.isEmpty() || cart.items == QStringList{u"lamp"_s});
        lamps += static_cast<int>(cart.items.size());
    }
    QVERIFY(within(lamps, step(11, u"ok"_s), step(11)));
    // The steps that ask the shop for a page: one request each.
    QVERIFY(within(m_shop->count(u"GET /signin"_s), step(2, u"ok"_s), step(2)));
    QVERIFY(within(m_shop->count(u"GET /search?q=lamp"_s), step(8, u"ok"_s), step(8)));
    QVERIFY(within(m_shop->count(u"GET /item/lamp"_s), step(10, u"ok"_s), step(10)));
    QVERIFY(within(m_shop->count(u"GET /cart"_s), step(13, u"ok"_s), step(13)));
    // (A sign-in cut off as the run ended may not have reached its account.)
    const int accounts = m_shop->count(u"GET /account"_s);
    QVERIFY(accounts <= m_shop->signIns().size() && accounts >= m_shop->signIns().size() - 3);
    // Page figures are on the steps that navigated, and only there.
    for (const auto& line : all) {
        const int number = line[u"step"_s].toInt();
        const bool navigates = QList<int>{2, 6, 8, 10, 13}.contains(number);
        if (line[u"outcome"_s] == u"ok"_s) {
            QCOMPARE(!line[u"status"_s].isEmpty(), navigates);
            QCOMPARE(!line[u"ttfb_ms"_s].isEmpty(), navigates);
        }
    }
    // The typed passwords are nowhere in the results or the messages.
    QFile results(m_dir->path(u"r.csv"_s));
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QByteArray written = results.readAll();
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY(!written.contains("pw,"));
    QVERIFY(!out.contains(u"pw,"_s) && !err.contains(u"pw,"_s));
    QVERIFY2(out.contains(u"checkout.json #6 click aria/Sign in[role=\"button\"]"_s),
             qPrintable(out));
}

// Two copies of one user each: copy 2's user is the run's user 2, and signs in with row 2.
void TestJourneys::copiesTakeTheirUsersRows() {
    write(u"checkout.json"_s, fixture(u"checkout.json"_s));
    const QString list = m_dir->writeList({u"journey:checkout.json"_s});
    QProcess program;
    m_dir->start(program, {u"--headless"_s, u"--list"_s, list, u"--data"_s, dataFile(2),
                           u"--copies"_s, u"2"_s, u"--delay"_s, u"1"_s, u"--duration"_s, u"15"_s,
                           u"--results"_s, u"c.csv"_s});
    QVERIFY(finished(program, 120000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    for (int copy = 1; copy <= 2; ++copy) {
        const auto all = lines(m_dir->path(u"c-%1.csv"_s.arg(copy)));
        const int taken = counted(all, [](const QHash<QString, QString>& line) {
            return line[u"step"_s] == u"6"_s && line[u"outcome"_s] == u"ok"_s;
        });
        const QString user = u"user%1"_s.arg(copy);
        const int signIns = static_cast<int>(
            std::count_if(m_shop->signIns().begin(), m_shop->signIns().end(),
                          [&user](const ShopFixture::SignIn& s) { return s.user == user; }));
        QVERIFY2(taken >= 1 && signIns >= taken && signIns <= taken + 1,
                 qPrintable(u"%1: %2 sign-ins, %3 lines"_s.arg(user).arg(signIns).arg(taken)));
    }
    for (const ShopFixture::SignIn& signIn : m_shop->signIns()) {
        QVERIFY(signIn.accepted);
    }
}

// A step whose element never comes is one failed line with its reason, and ends that run: the
// next run starts again from step 1.
void TestJourneys::stepThatNeverComesFailsOnce() {
    write(u"missing.json"_s, fixture(u"missing.json"_s));
    const QString list = m_dir->writeList({u"journey:missing.json"_s});
    QProcess program;
    m_dir->start(program,
                 {u"--headless"_s, u"--list"_s, list, u"--data"_s, dataFile(1), u"--delay"_s,
                  u"1"_s, u"--duration"_s, u"9"_s, u"--results"_s, u"r.csv"_s});
    QVERIFY(finished(program, 60000));
    QCOMPARE(program.exitCode(), 0); // the navigations succeeded
    const auto all = lines(m_dir->path(u"r.csv"_s));
    int failed = 0;
    for (const auto& line : all) {
        if (line[u"step"_s] == u"2"_s && line[u"outcome"_s] == u"failed"_s) {
            ++failed;
            QCOMPARE(line[u"error"_s], u"no element matches #never within 1500 ms"_s);
            QVERIFY(!line[u"journey_ms"_s].isEmpty());
            QVERIFY(line[u"ms"_s].toInt() >= 1500);
        }
        QVERIFY(line[u"step"_s] == u"1"_s || line[u"step"_s] == u"2"_s);
    }
    QVERIFY2(failed >= 2, qPrintable(QString::number(failed)));
    QVERIFY(m_shop->count(u"GET /signin"_s) >= failed);
}

// SIGTERM while a step waits for a slow page: the step is one line, cut off as the run ended,
// with the journey's time; the run says it ended early.
void TestJourneys::signalInTheMiddleOfAJourney() {
    const QByteArray recording = R"({"title": "slow", "timeout": 60000, "steps": [
        {"type": "navigate", "url": ")" +
                                 m_shop->base().toUtf8() + R"(/signin"},
        {"type": "navigate", "url": ")" +
                                 m_shop->base().toUtf8() + R"(/slow?ms=20000"}]})";
    write(u"slow.json"_s, recording);
    const QString list = m_dir->writeList({u"journey:slow.json"_s});
    QProcess program;
    m_dir->start(program, {u"--headless"_s, u"--list"_s, list, u"--duration"_s, u"300"_s,
                           u"--results"_s, u"r.csv"_s});
    QTRY_VERIFY_WITH_TIMEOUT(m_shop->count(u"GET /slow?ms=20000"_s) == 1, 30000);
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(finished(program, 30000));
    QCOMPARE(program.exitCode(), 6);
    const auto all = lines(m_dir->path(u"r.csv"_s));
    QCOMPARE(all.size(), 2);
    QCOMPARE(all[0][u"outcome"_s], u"ok"_s);
    QCOMPARE(all[1][u"step"_s], u"2"_s);
    QCOMPARE(all[1][u"outcome"_s], u"cut-off"_s);
    QCOMPARE(all[1][u"error"_s], u"run ended"_s);
    QVERIFY(!all[1][u"journey_ms"_s].isEmpty());
}

// The input of a journey is a person's: every click, double click, hover, key and typed
// character reaches the page as a trusted event, the click lands at the recorded offset from
// its element's top left (within a pixel), and a list's option is chosen (by the program's
// script, as the recorder's own replay chooses one: the list's events are the page's own). The
// journey's last step waits for the page to have seen all of it: it completes only if so.
void TestJourneys::inputIsAPersons() {
    HttpFixture server;
    QVERIFY(server.listening());
    write(u"trusted.json"_s, fixture(u"trusted.json"_s));
    const QString data = write(u"base.csv"_s, "base\r\n" + server.url({}).toUtf8() + "\r\n");
    QProcess program;
    m_dir->start(program,
                 {u"--headless"_s, u"--list"_s, m_dir->writeList({u"journey:trusted.json"_s}),
                  u"--data"_s, data, u"--delay"_s, u"1"_s, u"--duration"_s, u"12"_s, u"--results"_s,
                  u"r.csv"_s});
    QVERIFY(finished(program, 60000));
    QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    // What the page heard, as it told the server: said where the journey did not complete.
    QStringList heard;
    for (const QString& target : server.targets()) {
        if (target.startsWith(u"/journey/event?"_s)) {
            heard.append(QUrl::fromPercentEncoding(target.mid(15).toUtf8()));
        }
    }
    const QString events = heard.join(u'\n');
    int completed = 0;
    for (const auto& line : lines(m_dir->path(u"r.csv"_s))) {
        QVERIFY2(line[u"outcome"_s] != u"failed"_s,
                 qPrintable(line[u"step_label"_s] + u": "_s + line[u"error"_s] + u"\n"_s + events));
        if (line[u"step"_s] == u"9"_s && line[u"outcome"_s] == u"ok"_s &&
            !line[u"journey_ms"_s].isEmpty()) {
            ++completed;
        }
    }
    QVERIFY2(completed >= 2, qPrintable(events));
    for (const QString& event : std::as_const(heard)) {
        QVERIFY2(event.contains(u"\"trusted\":true"_s) || event.contains(u"\"id\":\"size\""_s),
                 qPrintable(event));
        // Only the keys the recording presses: none that a fresh page's focus would bring.
        QVERIFY2(!event.contains(u"\"key\":\"Tab\""_s), qPrintable(event));
    }
}

void TestJourneys::refusedBeforeAnythingLoads_data() {
    QTest::addColumn<QByteArray>("recording");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("said");
    const QByteArray good = R"({"title": "t", "steps": [{"type": "navigate",
        "url": "{{base}}/signin"}]})";
    QTest::newRow("not a recording")
        << QByteArray("[1, 2]") << true << QStringList() << u"journey j.json: not a recording"_s;
    QTest::newRow("a step without its field")
        << QByteArray(R"({"title": "t", "steps": [{"type": "navigate", "url": "{{base}}/"},
            {"type": "click", "selectors": ["#a"], "offsetY": 1}]})")
        << true << QStringList() << u"journey j.json: step 2 (click): no offsetX"_s;
    QTest::newRow("a step it cannot take")
        << QByteArray(R"({"title": "t", "steps": [{"type": "customStep", "name": "x",
            "parameters": {}}]})")
        << true << QStringList() << u"journey j.json: step 1 (customStep)"_s;
    QTest::newRow("a key it does not know")
        << QByteArray(R"({"title": "t", "steps": [{"type": "navigate", "url": "{{base}}/"},
            {"type": "keyDown", "key": "Hyper"}]})")
        << true << QStringList()
        << u"journey j.json: step 2 (keyDown): VanTrel does not know the key Hyper"_s;
    QTest::newRow("a column the data lacks")
        << QByteArray(R"({"title": "t", "steps": [{"type": "navigate",
            "url": "{{base}}/{{page}}"}]})")
        << true << QStringList() << u"the data file has no column page (used by j.json)"_s;
    QTest::newRow("values without data")
        << good << false << QStringList() << u"the journey j.json uses {{base}}"_s;
    QTest::newRow("no views") << good << true << QStringList{u"--no-paint"_s}
                              << u"--no-paint runs no journeys"_s;
}

void TestJourneys::refusedBeforeAnythingLoads() {
    QFETCH(QByteArray, recording);
    QFETCH(bool, withData);
    QFETCH(QStringList, extra);
    QFETCH(QString, said);
    write(u"j.json"_s, recording);
    QStringList arguments{u"--headless"_s, u"--list"_s, m_dir->writeList({u"journey:j.json"_s}),
                          u"--loads"_s, u"1"_s};
    if (withData) {
        arguments << u"--data"_s << dataFile(1);
    }
    QProcess program;
    m_dir->start(program, arguments + extra);
    QVERIFY(finished(program, 30000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitCode(), 2);
    QVERIFY2(err.contains(said), qPrintable(err));
    QCOMPARE(m_shop->requests().size(), 0);
}

QTEST_GUILESS_MAIN(TestJourneys)
#include "e2e_journeys.moc"
