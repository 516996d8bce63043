// The settings store: names without regard to case, values kept exactly, defaults, damaged
// files, and ten processes writing at once.
#include "failurelog.h"
#include "inisettingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cstdio>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int writers = 10;
constexpr int keysPerWriter = 20;
const QString app = u"Tarnwell"_s;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}
} // namespace

class TestStore : public QObject {
    Q_OBJECT
private slots:
    void namesIgnoreCase();
    void handWrittenFileInAnotherCase();
    void valuesKeptExactly_data();
    void valuesKeptExactly();
    void defaults();
    void damagedFile_data();
    void damagedFile();
    void unwritableFolder();
    void randomFiles();
    void tenProcessesAtOnce();
    void specialFiles_data();
    void specialFiles();
    void bytesThatAreNotUtf8AreKept();
    void lockHeldByAnotherProcess();
};

void TestStore::namesIgnoreCase() {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    QVERIFY(store.SaveSetting(app, u"Vantrel"_s, u"Width"_s, u" 9600"_s));
    QCOMPARE(store.GetSetting(u"TARNWELL"_s, u"VanTrel"_s, u"width"_s, {}), u" 9600"_s);
    QVERIFY(store.SaveSetting(app, u"VANTREL"_s, u"WIDTH"_s, u" 800"_s));
    QCOMPARE(store.GetSetting(app, u"vantrel"_s, u"Width"_s, {}), u" 800"_s);
    // One entry, not two.
    QCOMPARE(readAll(store.filePath(app)).count("="), 1);
}

void TestStore::handWrittenFileInAnotherCase() {
    QTemporaryDir dir;
    writeAll(dir.path() + u"/tarnwell/TARNWELL.INI"_s,
             "; written by hand\n[VANTREL]\nHEIGHT = 123\n\n[Other]\nKey=kept\n");
    IniSettingsStore store(dir.path());
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Height"_s, {}), u"123"_s);
    QVERIFY(store.SaveSetting(app, u"Vantrel"_s, u"Height"_s, u" 456"_s));
    QVERIFY(store.SaveSetting(app, u"vantrel"_s, u"Width"_s, u" 789"_s));
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Height"_s, {}), u" 456"_s);
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Width"_s, {}), u" 789"_s);
    const QByteArray text = readAll(dir.path() + u"/tarnwell/TARNWELL.INI"_s);
    QVERIFY(text.startsWith("; written by hand\n[VANTREL]\n"));
    QVERIFY(text.contains("[Other]\nKey=kept\n"));
    QCOMPARE(text.count("[VANTREL]"), 1);
}

void TestStore::valuesKeptExactly_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("leading blank") << u" 7185"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks around") << u"  both  "_s;
    QTest::newRow("comma") << u"a,b, c"_s;
    QTest::newRow("quotes") << u"\"quoted\" and \"more"_s;
    QTest::newRow("backslashes") << u"C:\\pages\\a.htm\\"_s;
    QTest::newRow("equals and semicolon") << u";x=y#z"_s;
    QTest::newRow("brackets") << u"[section]"_s;
    QTest::newRow("line ends") << u"one\ntwo\r\nthree"_s;
    QTest::newRow("non-ASCII") << u"Zürich 東京 /ä/"_s;
}

void TestStore::valuesKeptExactly() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Linklist"_s, value));
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Interval"_s, u"15"_s));
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Linklist"_s, u"default"_s), value);
    QCOMPARE(IniSettingsStore(dir.path()).GetSetting(app, u"Tarnwell"_s, u"Interval"_s, {}),
             u"15"_s);
}

void TestStore::defaults() {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Height"_s, u"7185"_s), u"7185"_s);
    store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s);
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Interval"_s, u"15"_s), u"15"_s);
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Cycle"_s, u"0"_s), u"0"_s);
    QCOMPARE(store.GetSetting(u"Other"_s, u"Tarnwell"_s, u"Cycle"_s, u"none"_s), u"none"_s);
}

void TestStore::damagedFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n\x00\x00", 10);
    QTest::newRow("truncated section") << QByteArray("[Tarnw");
    QTest::newRow("no equals") << QByteArray("[Tarnwell]\nCycle\n");
    QTest::newRow("key before any section") << QByteArray("Cycle=1\n[Tarnwell]\n");
    QTest::newRow("unclosed quote") << QByteArray("[Tarnwell]\nLinklist=\"abc\n");
}

// A damaged file gives the defaults where it holds nothing usable, and writing still works.
void TestStore::damagedFile() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    writeAll(store.filePath(app), bytes);
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s), u"0"_s);
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s), u"1"_s);
}

void TestStore::unwritableFolder() {
    QTemporaryDir dir;
    writeAll(dir.path() + u"/file"_s, "not a folder");
    IniSettingsStore store(dir.path() + u"/file"_s);
    // The failure is kept quiet, but leaves a trace in the failure log when that is on.
    QVERIFY(!failureLog().isWarningEnabled());
    QLoggingCategory::setFilterRules(u"vantrel.failures=true"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot make the folder"_s));
    QVERIFY(!store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s), u"0"_s);

    // A folder where the file should be: nothing read, nothing written, nothing ends.
    QTemporaryDir other;
    IniSettingsStore blocked(other.path());
    QDir().mkpath(blocked.filePath(app));
    QVERIFY(!blocked.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QCOMPARE(blocked.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s), u"0"_s);
}

// Random and truncated files, with a fixed seed: reading and writing never fail hard, and a
// value written is read back.
void TestStore::randomFiles() {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    QRandomGenerator random(20261212);
    static const char letters[] = "[]=\"\\;#\r\n \tabcTARNWELLcycle\x00\xc3\xa9";
    const QByteArray alphabet(letters, sizeof letters - 1);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes(random.bounded(200), '\0');
        for (char& c : bytes) {
            c = alphabet.at(random.bounded(alphabet.size()));
        }
        writeAll(store.filePath(app), bytes);
        store.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s);
        const QString value = QString::number(round);
        QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Interval"_s, value));
        QCOMPARE(store.GetSetting(app, u"TARNWELL"_s, u"interval"_s, {}), value);
    }
}

// Ten copies of a writer process, each writing its own keys as fast as it can.
void TestStore::tenProcessesAtOnce() {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int w = 0; w < writers; ++w) {
        auto process = std::make_unique<QProcess>();
        process->start(QCoreApplication::applicationFilePath(),
                       {u"--writer"_s, QString::number(w), dir.path()});
        processes.push_back(std::move(process));
    }
    IniSettingsStore store(dir.path());
    for (auto& process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QCOMPARE(process->exitCode(), 0);
        // The file is whole at every moment a reader looks.
        store.GetSetting(app, u"Writer0"_s, u"key0"_s, {});
    }
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keysPerWriter; ++k) {
            QCOMPARE(store.GetSetting(app, u"Writer%1"_s.arg(w), u"key%1"_s.arg(k), u"lost"_s),
                     u" %1-%2"_s.arg(w).arg(k));
        }
    }
}

void TestStore::specialFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << u"fifo"_s;
    QTest::newRow("link to /dev/zero") << u"zero"_s;
    QTest::newRow("larger than any settings") << u"large"_s;
}

// What is not a settings file of reasonable size is neither read (a FIFO blocks, /dev/zero
// never ends) nor replaced: the defaults hold, and nothing hangs or grows.
void TestStore::specialFiles() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    const QString path = store.filePath(app);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else {
        writeAll(path, "[Tarnwell]\nCycle=1\n" + QByteArray(8 * 1024 * 1024, ';'));
    }
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(store.GetSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"0"_s), u"0"_s);
    QVERIFY(!store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QVERIFY(clock.elapsed() < 2000);
    if (kind == u"large"_s) {
        QCOMPARE(QFileInfo(path).size(), qint64(8 * 1024 * 1024 + 19));
    }
}

// A value in another encoding (a Latin-1 file name) stays byte for byte when other values
// are written, and when the program writes back the value it read.
void TestStore::bytesThatAreNotUtf8AreKept() {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    const QByteArray original = "[Tarnwell]\r\nLinklist=liste-caf\xe9.txt\r\nCycle=0\r\n";
    writeAll(store.filePath(app), original);

    const QString read = store.GetSetting(app, u"Tarnwell"_s, u"Linklist"_s, {});
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Linklist"_s, read));
    QCOMPARE(readAll(store.filePath(app)), original);

    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QVERIFY(store.SaveSetting(app, u"Vantrel"_s, u"Width"_s, u" 9600"_s));
    const QByteArray after = readAll(store.filePath(app));
    QVERIFY(after.startsWith("[Tarnwell]\r\nLinklist=liste-caf\xe9.txt\r\nCycle=1\r\n"));
    QCOMPARE(store.GetSetting(app, u"VanTrel"_s, u"Width"_s, {}), u" 9600"_s);
}

// Another copy holds the lock (stopped, or slow): a write returns at once, is read back at
// once, and lands in the file once the lock is free.
void TestStore::lockHeldByAnotherProcess() {
    QTemporaryDir dir;
    IniSettingsStore store(dir.path());
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Interval"_s, u"15"_s));
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(),
                 {u"--hold-lock"_s, store.filePath(app) + u".lock"_s, u"2000"_s});
    QVERIFY(holder.waitForReadyRead(10000)); // it says when it holds the lock

    QElapsedTimer clock;
    clock.start();
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Interval"_s, u"7"_s));
    QVERIFY(store.SaveSetting(app, u"Tarnwell"_s, u"Cycle"_s, u"1"_s));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(store.GetSetting(app, u"tarnwell"_s, u"interval"_s, {}), u"7"_s);
    QVERIFY(!readAll(store.filePath(app)).contains("Interval=7"));

    QVERIFY(holder.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(store.filePath(app)).contains("Interval=7"), 5000);
    QVERIFY(readAll(store.filePath(app)).contains("Cycle=1"));
    QCOMPARE(store.pending(), 0);
}

// Run as `tst_store --writer N FOLDER`, the program is one of the ten writers; as
// `tst_store --hold-lock FILE MS`, it holds a store's lock for so long.
int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--hold-lock") == 0) {
        QCoreApplication application(argc, argv);
        QLockFile lock(QString::fromLocal8Bit(argv[2]));
        if (!lock.lock()) {
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        QThread::msleep(QByteArray(argv[3]).toULong());
        return 0;
    }
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0) {
        QCoreApplication application(argc, argv);
        IniSettingsStore store(QString::fromLocal8Bit(argv[3]));
        const QString writer = QString::fromLocal8Bit(argv[2]);
        for (int k = 0; k < keysPerWriter; ++k) {
            if (!store.SaveSetting(app, u"Writer"_s + writer, u"key%1"_s.arg(k),
                                   u" %1-%2"_s.arg(writer).arg(k))) {
                return 1;
            }
        }
        return 0;
    }
    QCoreApplication application(argc, argv);
    TestStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store.moc"
