// What each load records on the real engine: every view a real request unless the cache is
// chosen, load times in milliseconds against a page the server holds, the outcome of a
// server error, a refused port and a load cut off, and the results file read back.
#include "addressbar.h"
#include "browsercontrol.h"
#include "csvreader.h"
#include "e2emain.h"
#include "enginepage.h"
#include "harness.h"
#include "httpfixture.h"
#include "inisettingsstore.h"
#include "loadstatistics.h"
#include "resultsfile.h"
#include "session.h"
#include "settingstable.h"
#include "statisticswindow.h"
#include "webenginebrowser.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

class TestResults : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyViewReachesTheServer();
    void browserCacheOnRequest();
    void heldPageInMilliseconds();
    void outcomes();
    void resultsFileAndStatistics();
    void killedProgramKeepsItsLines();

private:
    // Loads `address` as the address box does and waits for the end of the load.
    bool load(const QString& address);
    int requests(const QString& path) const { return m_server.targets().count(path); }
    // The record of the last load that closed.
    LoadRecord last() const { return m_records.isEmpty() ? LoadRecord{} : m_records.last(); }

    HttpFixture m_server;
    std::unique_ptr<Harness> m_harness;
    WebEngineBrowser* m_browser = nullptr;
    QList<LoadRecord> m_records;
};

void TestResults::init() {
    m_browser = new WebEngineBrowser;
    m_harness = std::make_unique<Harness>(m_browser);
    m_records.clear();
    connect(&m_browser->page().tracker(), &LoadTracker::closed, this,
            [this](const LoadRecord& record) { m_records.append(record); });
    m_harness->program->start();
    QVERIFY(QTest::qWaitForWindowExposed(&m_harness->form(), 30000));
}

void TestResults::cleanup() {
    m_harness.reset();
}

bool TestResults::load(const QString& address) {
    QSignalSpy ended(&m_harness->session(), &Session::downloadComplete);
    m_harness->form().cboAddress->setEditText(address);
    m_harness->program->addressBar().cboAddress_Click();
    return ended.wait(15000) || !ended.isEmpty();
}

// Without the cache every view fetches the page and its stylesheet again, cacheable as
// they are.
void TestResults::everyViewReachesTheServer() {
    QVERIFY(!m_harness->form().mCache->isChecked());
    QVERIFY(load(m_server.url(u"/cached"_s)));
    QVERIFY(load(m_server.url(u"/cached"_s)));
    QVERIFY(load(m_server.url(u"/cached"_s)));
    QTRY_COMPARE(requests(u"/cached"_s), 3);
    QTRY_COMPARE(requests(u"/style.css"_s), 3);
    // A page that is fresh by its age alone (a file server's) is asked for every time too.
    QVERIFY(load(m_server.url(u"/static"_s)));
    QVERIFY(load(m_server.url(u"/static"_s)));
    QVERIFY(load(m_server.url(u"/static"_s)));
    QTRY_COMPARE(requests(u"/static"_s), 3);
}

// With "Use Browser Cache" a second view, after another page, is answered from the cache, and
// the choice is stored for the next start. (The engine takes a view of the page it shows as
// a reload, which asks the server whether the page changed, as a browser's reload does.)
void TestResults::browserCacheOnRequest() {
    const int pages = requests(u"/cached"_s);
    const int styles = requests(u"/style.css"_s);
    m_harness->form().mCache->trigger();
    QVERIFY(m_harness->form().mCache->isChecked());
    QCOMPARE(settings::read(*m_harness->store, settings::cache, {}), u"1"_s);
    QVERIFY(load(m_server.url(u"/cached"_s)));
    QVERIFY(load(m_server.page(u"between"_s)));
    QVERIFY(load(m_server.url(u"/cached"_s)));
    QTest::qWait(300);
    QCOMPARE(requests(u"/cached"_s) - pages, 1);
    QCOMPARE(requests(u"/style.css"_s) - styles, 1);
}

// A page the server holds 1.5 s: the load time is known to the millisecond.
void TestResults::heldPageInMilliseconds() {
    QVERIFY(load(m_server.page(u"Held"_s, u"ffffff"_s, 1500)));
    const LoadRecord report = last();
    qInfo() << "held 1500 ms: recorded" << report.ms << "ms, time to first byte"
            << report.ttfbMs.value_or(-1) << "ms";
    QCOMPARE(report.outcome, LoadOutcome::ok);
    QVERIFY2(report.ms >= 1500 && report.ms <= 1700, qPrintable(QString::number(report.ms)));
    QVERIFY(report.ttfbMs);
    QVERIFY2(*report.ttfbMs >= 1500, qPrintable(QString::number(*report.ttfbMs)));
    QVERIFY(report.domMs && report.loadMs && report.bytes);
    QVERIFY(*report.bytes > 0);
}

void TestResults::outcomes() {
    QVERIFY(load(m_server.url(u"/missing"_s)));
    QCOMPARE(last().outcome, LoadOutcome::httpError);
    QCOMPARE(last().status.value_or(-1), 404);
    QCOMPARE(last().error, u"Not Found"_s);

    QVERIFY(load(u"http://127.0.0.1:%1/"_s.arg(HttpFixture::closedPort())));
    QCOMPARE(last().outcome, LoadOutcome::failed);
    QVERIFY(!last().ttfbMs);
    QVERIFY2(last().error.contains(u"REFUSED"_s), qPrintable(last().error));

    // A page slower than the next step is cut off, and says so.
    m_harness->form().cboAddress->setEditText(m_server.page(u"Slow"_s, u"ffffff"_s, 3000));
    m_harness->program->addressBar().cboAddress_Click();
    QTRY_VERIFY_WITH_TIMEOUT(m_server.targets().last().startsWith(u"/page?title=Slow"_s), 5000);
    const qsizetype before = m_records.size();
    QVERIFY(load(m_server.page(u"Next"_s)));
    QCOMPARE(m_records.size(), before + 2);
    const LoadRecord report = m_records.at(before);
    QCOMPARE(report.outcome, LoadOutcome::cutOff);
    QCOMPARE(report.error, u"next step"_s);
    QVERIFY(report.address.contains(u"title=Slow"_s));
    QCOMPARE(last().outcome, LoadOutcome::ok);
}

// One line per load in the results file, in the program folder's results/, written once its
// page is left, and the statistics window counts what the file holds.
void TestResults::resultsFileAndStatistics() {
    QVERIFY(load(m_server.page(u"One"_s)));
    QVERIFY(load(m_server.url(u"/missing"_s)));
    QVERIFY(load(m_server.page(u"One"_s)));
    const QString path = m_harness->program->results().path();
    QVERIFY(path.startsWith(m_harness->programFolder() + u"/results/"_s));
    const auto lines = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? readCsv(file.readAll()) : QList<QStringList>();
    };
    QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 3, 5000); // the page shown has no line yet
    m_harness->session().endRun();
    QTRY_COMPARE_WITH_TIMEOUT(lines().size(), 4, 5000);
    const auto rows = lines();
    QCOMPARE(rows[0], LoadRecord::columns());
    QCOMPARE(rows[2][2], u"http-error"_s);
    QCOMPARE(rows[2][3], u"404"_s);
    for (int i = 1; i < rows.size(); ++i) {
        QVERIFY(rows[i][0].endsWith(u'Z'));
        QCOMPARE(rows[i][4], u"0"_s); // the seconds the window showed
        QVERIFY(rows[i][5].toInt() >= 0);
    }

    m_harness->program->showStatistics();
    QTableWidget* table = m_harness->program->statisticsWindow().table();
    QCOMPARE(table->rowCount(), 3);
    int loads = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() != u"Total"_s) {
            loads += table->item(row, 1)->text().toInt();
        } else {
            QCOMPARE(table->item(row, 1)->text().toInt(), rows.size() - 1);
        }
    }
    QCOMPARE(loads, rows.size() - 1);
}

// The built program, cycling at delay 1 in a program folder of its own, is killed: every
// line it wrote is whole in its results file.
void TestResults::killedProgramKeepsItsLines() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"prog"_s);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + u"/../vantrel"_s,
                        folder + u"/vantrel"_s));
    QFile list(folder + u"/links.txt"_s);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(m_server.page(u"A"_s).toUtf8() + "\r\n" + m_server.page(u"B"_s).toUtf8() + "\r\n");
    list.close();
    IniSettingsStore store(dir.filePath(u"config"_s));
    settings::write(store, settings::interval, u"1"_s);
    settings::write(store, settings::cycle, u"1"_s);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
    program.setProcessEnvironment(environment);
    program.start(folder + u"/vantrel"_s, {});
    QVERIFY(program.waitForStarted());
    const auto resultsFile = [&folder] {
        const QStringList files = QDir(folder + u"/results"_s).entryList({u"*.csv"_s});
        return files.isEmpty() ? QString() : folder + u"/results/"_s + files.first();
    };
    const auto lines = [&resultsFile] {
        QFile file(resultsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("\r\n") : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lines() >= 4, 30000);
    QVERIFY(::kill(static_cast<pid_t>(program.processId()), SIGKILL) == 0);
    QVERIFY(program.waitForFinished(10000));

    QFile file(resultsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.endsWith("\r\n")); // no line was left half written
    const auto rows = readCsv(bytes);
    QVERIFY(rows.size() >= 4);
    for (const QStringList& row : rows) {
        QCOMPARE(row.size(), LoadRecord::columns().size());
    }
}

VT_E2E_MAIN(TestResults)
#include "e2e_results.moc"
