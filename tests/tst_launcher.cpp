// Further copies of the program, and the help pages, with a fake process starter.
#include "harness.h"
#include "launcher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestLauncher : public QObject {
    Q_OBJECT
private slots:
    void launchOne();
    void launchTen();
    void failedStartIsReported();
    void helpPages_data();
    void helpPages();
    void helpPagesShipWithTheProgram();
    void programFolder_data();
    void programFolder();
    void folderNameThatIsNotUtf8();
};

void TestLauncher::launchOne() {
    Harness harness;
    harness.form().mLaunchInstance->trigger();
    QCOMPARE(harness.starter.starts.size(), std::size_t(1));
    QCOMPARE(harness.starter.starts[0].first, harness.programFolder() + u"/vantrel"_s);
    QVERIFY(harness.starter.starts[0].second.isEmpty());
    QVERIFY(harness.messages.shown.isEmpty());
}

void TestLauncher::launchTen() {
    Harness harness;
    harness.form().m5Instances->trigger();
    QCOMPARE(harness.starter.starts.size(), std::size_t(10));
    for (const auto& [program, arguments] : harness.starter.starts) {
        QCOMPARE(program, harness.programFolder() + u"/vantrel"_s);
        QVERIFY(arguments.isEmpty());
    }
}

// The copies started before a failure stand; the failure is said once.
void TestLauncher::failedStartIsReported() {
    Harness harness;
    harness.starter.failFrom = 3;
    harness.form().m5Instances->trigger();
    QCOMPARE(harness.starter.starts.size(), std::size_t(4));
    QCOMPARE(harness.messages.shown.size(), 1);
    QVERIFY(harness.messages.shown[0].contains(harness.programFolder() + u"/vantrel"_s));

    harness.starter.failFrom = 0;
    harness.form().mLaunchInstance->trigger();
    QCOMPARE(harness.messages.shown.size(), 2);
}

void TestLauncher::helpPages_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page");
    QTest::newRow("Help and Discussion") << u"mAboutTarnwell"_s << u"/site/help/index.html"_s;
    QTest::newRow("Go To Tarnwell") << u"mProducts"_s << u"/site/index.html"_s;
}

// The pages open in the system's browser, and nothing in the window changes.
void TestLauncher::helpPages() {
    QFETCH(QString, item);
    QFETCH(QString, page);
    Harness harness;
    harness.form().findChild<QAction*>(item)->trigger();
    QCOMPARE(harness.opener.opened.size(), std::size_t(1));
    const QString address = QUrl::fromLocalFile(harness.programFolder() + page).toString();
    QCOMPARE(harness.opener.opened[0].first, address);
    QVERIFY(harness.opener.opened[0].second.contains(address));
    QVERIFY(harness.starter.starts.empty());
    QVERIFY(harness.fake().navigations.isEmpty());
    QCOMPARE(harness.form().caption(), u"Tarnwell VanTrel"_s);
}

// The build puts the pages beside the executable, as an installation does.
void TestLauncher::helpPagesShipWithTheProgram() {
    const QDir build(QCoreApplication::applicationDirPath() + u"/.."_s);
    QVERIFY(build.exists(u"vantrel"_s));
    QVERIFY(build.exists(u"site/index.html"_s));
    QVERIFY(build.exists(u"site/help/index.html"_s));
    QFile help(build.filePath(u"site/help/index.html"_s));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QByteArray text = help.readAll();
    for (const char* topic : {"Launch 10 Instances", "Snapshot", "Tarnwell.ini", "The graph"}) {
        QVERIFY2(text.contains(topic), topic);
    }
}

void TestLauncher::programFolder_data() {
    QTest::addColumn<QByteArray>("executable");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QByteArray("/opt/vt/lib/vantrel") << u"/opt/vt/lib"_s << u"vantrel"_s;
    QTest::newRow("in the root folder") << QByteArray("/vantrel") << u"/"_s << u"vantrel"_s;
    QTest::newRow("blanks") << QByteArray("/a b/c d/vantrel.bin") << u"/a b/c d"_s << u"vantrel"_s;
}

// Where the program lives, from the executable's path as the system gives its bytes.
void TestLauncher::programFolder() {
    QFETCH(QByteArray, executable);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const ProgramInfo program = ProgramInfo::fromExecutable(executable);
    QCOMPARE(program.folder, folder);
    QCOMPARE(program.exeName, name);
}

// A folder whose name is not UTF-8 never becomes an empty name (files would go to "/"); its
// decoded name does not lead to it, so nothing is written under it.
void TestLauncher::folderNameThatIsNotUtf8() {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/prog-\xff\xfe";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const ProgramInfo program = ProgramInfo::fromExecutable(folder + "/vantrel");
    QVERIFY(program.folder.startsWith(dir.path() + u"/prog-"_s));
    QVERIFY(!program.resolved());
    QVERIFY(ProgramInfo::fromExecutable(QFile::encodeName(dir.path()) + "/vantrel").resolved());
}

QTEST_MAIN(TestLauncher)
#include "tst_launcher.moc"
