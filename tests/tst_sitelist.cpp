// The site list file: the reader's rules, the writer's round trip, where the file is looked
// for, and the three File-menu commands.
#include "filesizelimit.h"
#include "harness.h"
#include "sitelistfile.h"
#include "sitelistformat.h"
#include "startup.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

class TestSiteList : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void parseStopsAtTheLimit();
    void roundTrip_data();
    void roundTrip();
    void plainAddressesAreWrittenVerbatim();
    void randomFilesReadBackAsWritten();
    void loadReplacesTheListAndKeepsTheIndex();
    void missingFileGivesAnEmptyList();
    void loadAtMost32767Entries();
    void resolve_data();
    void resolve();
    void everyCommandUsesTheSameFile();
    void specialTargets_data();
    void specialTargets();
    void saveFailureKeepsTheOldFile();
    void editOpensTheFile();
    void pathIsStored();
};

void TestSiteList::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");
    const auto row = [](const char* name, const QString& text, const QStringList& entries) {
        QTest::newRow(name) << text << entries;
    };
    row("two on a line, a blank line, a third", u"http://a/,http://b/\r\n\r\nhttp://c/\r\n"_s,
        {u"http://a/"_s, u"http://b/"_s, QString(), u"http://c/"_s});
    row("last line without line end", u"a\r\nb"_s, {u"a"_s, u"b"_s});
    row("one line end at the end adds nothing", u"a\r\n"_s, {u"a"_s});
    row("two line ends at the end add one", u"a\r\n\r\n"_s, {u"a"_s, QString()});
    row("lone LF and lone CR", u"a\nb\rc"_s, {u"a"_s, u"b"_s, u"c"_s});
    row("quoted comma", u"\"a,b\",c\r\n"_s, {u"a,b"_s, u"c"_s});
    row("quoted line end", u"\"a\r\nb\"\r\nc"_s, {u"a\r\nb"_s, u"c"_s});
    row("doubled quote", u"\"say \"\"hi\"\"\"\r\n"_s, {u"say \"hi\""_s});
    row("after the closing quote", u"\"a\" junk,b"_s, {u"a"_s, u"b"_s});
    row("quote never closed", u"\"abc,def"_s, {u"abc,def"_s});
    row("quote inside a field", u"a\"b,c"_s, {u"a\"b"_s, u"c"_s});
    row("blanks before a field", u"   a\r\n\tb, c"_s, {u"a"_s, u"b"_s, u"c"_s});
    row("blanks after a field stay", u"a  ,b\t\r\n"_s, {u"a  "_s, u"b\t"_s});
    row("empty fields", u"a,,b"_s, {u"a"_s, QString(), u"b"_s});
    row("comma before a line end", u"a,\r\nb"_s, {u"a"_s, QString(), u"b"_s});
    row("comma at the end", u"a,"_s, {u"a"_s});
    row("blanks at the end", u"a\r\n   "_s, {u"a"_s});
    row("blank line", u"\r\n"_s, {QString()});
    row("empty file", QString(), {});
    row("byte order mark", QString(QChar(0xFEFF)) + u"a"_s, {u"a"_s});
}

void TestSiteList::parse() {
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QCOMPARE(sitelistformat::parse(text), entries);
}

void TestSiteList::parseStopsAtTheLimit() {
    QCOMPARE(sitelistformat::parse(u"a\r\nb\r\nc\r\nd\r\n"_s, 3),
             QStringList({u"a"_s, u"b"_s, u"c"_s}));
}

void TestSiteList::roundTrip_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("plain") << QStringList{u"http://a/"_s, u"http://b/x?y=1&z=2"_s};
    QTest::newRow("comma") << QStringList{u"http://a/?q=1,2"_s, u"b"_s};
    QTest::newRow("leading blank") << QStringList{u" http://a/"_s, u"\tb"_s};
    QTest::newRow("quotes") << QStringList{u"\"quoted\""_s, u"a\"b"_s, u"\"x,y\""_s};
    QTest::newRow("empty entries") << QStringList{QString(), u"a"_s, QString()};
    QTest::newRow("trailing blanks") << QStringList{u"a "_s, u"  "_s};
    QTest::newRow("empty list") << QStringList{};
}

// Saving then opening gives the same list, whatever the entries hold.
void TestSiteList::roundTrip() {
    QFETCH(QStringList, entries);
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems(entries);
    form.mSave->trigger();

    form.cboAddress->clear();
    form.mOpen->trigger();
    QStringList loaded;
    for (int i = 0; i < form.cboAddress->count(); ++i) {
        loaded.append(form.cboAddress->itemText(i));
    }
    QCOMPARE(loaded, entries);
}

void TestSiteList::plainAddressesAreWrittenVerbatim() {
    Harness harness;
    harness.form().cboAddress->addItems({u"http://a/"_s, u"b c"_s, u"x,y"_s});
    harness.form().mSave->trigger();
    QFile file(harness.programFolder() + u"/links.txt"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("http://a/\r\nb c\r\n\"x,y\"\r\n"));
}

// Random and truncated files, with a fixed seed: whatever a file holds, the list it gives is
// written and read back unchanged.
void TestSiteList::randomFilesReadBackAsWritten() {
    QRandomGenerator random(20261212);
    const QString alphabet = u"ab ,\t\r\n\"\"\"x:/\\\u00e9\ufeff"_s + QChar(0);
    for (int round = 0; round < 2000; ++round) {
        QString text(random.bounded(120), QChar());
        for (QChar& c : text) {
            c = alphabet.at(random.bounded(alphabet.size()));
        }
        for (const QString& file : {text, text.left(text.size() / 2)}) {
            const QStringList entries = sitelistformat::parse(file);
            QCOMPARE(sitelistformat::parse(sitelistformat::format(entries)), entries);
        }
    }
}

void TestSiteList::loadReplacesTheListAndKeepsTheIndex() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"old1"_s, u"old2"_s});
    form.cboAddress->setEditText(u"typed"_s);
    form.curtime->setText(u"9"_s);
    harness.session().setCurrentAddressIndex(1);
    harness.writeFile(u"links.txt"_s, "new1\r\nnew2\r\nnew3\r\n");

    form.mOpen->trigger();

    QCOMPARE(form.cboAddress->count(), 3);
    QCOMPARE(form.cboAddress->itemText(0), u"new1"_s);
    QCOMPARE(form.cboAddress->currentText(), QString());
    QCOMPARE(form.curtime->text(), u"0"_s);
    QCOMPARE(harness.session().currentAddressIndex(), 1);
    QVERIFY(harness.fake().navigations.isEmpty());
}

void TestSiteList::missingFileGivesAnEmptyList() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"old"_s});
    form.cboAddress->setEditText(u"typed"_s);
    form.LinkPath->setText(u"nothing-here.txt"_s);
    form.mOpen->trigger();
    QCOMPARE(form.cboAddress->count(), 0);
    QCOMPARE(form.cboAddress->currentText(), QString());
    // Said once, once the command has ended, and not again for the same name.
    QVERIFY(harness.messages.shown.isEmpty());
    QTRY_COMPARE(harness.messages.shown.size(), 1);
    QVERIFY(harness.messages.shown[0].contains(u"nothing-here.txt\" does not exist"_s));
    form.mOpen->trigger();
    QTest::qWait(50);
    QCOMPARE(harness.messages.shown.size(), 1);
}

void TestSiteList::loadAtMost32767Entries() {
    Harness harness;
    QByteArray text;
    for (int i = 0; i < 32770; ++i) {
        text += "http://127.0.0.1/" + QByteArray::number(i) + "\r\n";
    }
    harness.writeFile(u"links.txt"_s, text);
    harness.form().mOpen->trigger();
    QCOMPARE(harness.form().cboAddress->count(), 32767);
    QCOMPARE(harness.form().cboAddress->itemText(32766), u"http://127.0.0.1/32766"_s);
}

void TestSiteList::resolve_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inProgramFolder");
    QTest::newRow("plain name") << u"list.txt"_s << true;
    QTest::newRow("name with blanks and shell characters") << u"my list;$(x).txt"_s << true;
    QTest::newRow("relative path") << u"sub/list.txt"_s << true;
    QTest::newRow("absolute path") << u"/tmp/list.txt"_s << false;
}

void TestSiteList::resolve() {
    QFETCH(QString, path);
    QFETCH(bool, inProgramFolder);
    Harness harness;
    const QString resolved = harness.program->siteList().resolve(path);
    QCOMPARE(resolved, inProgramFolder ? harness.programFolder() + u'/' + path : path);
}

// Start-up, Open, Save and Edit all take an absolute path as given.
void TestSiteList::everyCommandUsesTheSameFile() {
    Harness harness;
    const QString absolute = harness.writeOutsideFile(u"elsewhere.txt"_s, "one\r\ntwo\r\n");
    FrmBrowser& form = harness.form();
    form.LinkPath->setText(absolute);
    harness.program->startup().Form_Load();
    QCOMPARE(form.cboAddress->count(), 2);

    form.cboAddress->insertItem(0, u"three"_s);
    form.mSave->trigger();
    QVERIFY(harness.messages.shown.isEmpty());
    QFile file(absolute);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("three\r\none\r\ntwo\r\n"));

    form.cboAddress->clear();
    form.mOpen->trigger();
    QCOMPARE(form.cboAddress->count(), 3);

    form.msitelist->trigger();
    QCOMPARE(harness.opener.opened.size(), std::size_t(1));
    QCOMPARE(harness.opener.opened[0].first, absolute);
}

void TestSiteList::specialTargets_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("save");
    QTest::newRow("the program itself, saved over") << u"executable"_s << true;
    QTest::newRow("a FIFO, saved over") << u"fifo"_s << true;
    QTest::newRow("a FIFO, opened") << u"fifo"_s << false;
    QTest::newRow("a link to /dev/zero, opened") << u"zero"_s << false;
}

// The site list name may point at anything: the program is never overwritten, nothing but a
// regular file is read or replaced, and nothing hangs. A refused save says so.
void TestSiteList::specialTargets() {
    QFETCH(QString, kind);
    QFETCH(bool, save);
    Harness harness;
    FrmBrowser& form = harness.form();
    const QString path = harness.programFolder() + u'/' + kind;
    if (kind == u"executable"_s) {
        harness.writeFile(u"vantrel"_s, "\x7f"
                                        "ELF program");
        form.LinkPath->setText(u"vantrel"_s);
    } else if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        form.LinkPath->setText(kind);
    } else {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
        form.LinkPath->setText(kind);
    }
    form.cboAddress->addItem(u"http://127.0.0.1/"_s);
    QElapsedTimer clock;
    clock.start();
    if (save) {
        form.mSave->trigger();
        QCOMPARE(harness.messages.shown.size(), 1);
        QVERIFY(harness.messages.shown[0].contains(form.LinkPath->text()));
    } else {
        form.mOpen->trigger();
        QCOMPARE(form.cboAddress->count(), 0);
    }
    QVERIFY(clock.elapsed() < 2000);
    if (kind == u"executable"_s) {
        QFile program(harness.programFolder() + u"/vantrel"_s);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("\x7f"
                                               "ELF program"));
    }
}

// A save that cannot complete leaves the file it would have replaced as it was.
void TestSiteList::saveFailureKeepsTheOldFile() {
    Harness harness;
    FrmBrowser& form = harness.form();
    harness.writeFile(u"links.txt"_s, "old\r\n");
    for (int i = 0; i < 2000; ++i) {
        form.cboAddress->addItem(u"http://127.0.0.1/page/%1"_s.arg(i));
    }
    {
        const FileSizeLimit limit(4096);
        form.mSave->trigger();
    }
    QFile file(harness.programFolder() + u"/links.txt"_s);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\r\n"));
    // The user is told, with the file and the reason.
    QCOMPARE(harness.messages.shown.size(), 1);
    QVERIFY(harness.messages.shown[0].contains(file.fileName()));

    // A folder in the file's place: nothing is written and nothing ends.
    QDir(harness.programFolder()).mkdir(u"adir"_s);
    form.LinkPath->setText(u"adir"_s);
    form.mSave->trigger();
    QVERIFY(QFileInfo(harness.programFolder() + u"/adir"_s).isDir());
    QCOMPARE(harness.messages.shown.size(), 2);
    QVERIFY(harness.messages.shown[1].contains(harness.programFolder() + u"/adir"_s));
}

void TestSiteList::editOpensTheFile() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.LinkPath->setText(u"my list; rm -rf x.txt"_s);
    form.msitelist->trigger();
    const QString path = harness.programFolder() + u"/my list; rm -rf x.txt"_s;
    QCOMPARE(harness.opener.opened.size(), std::size_t(1));
    QCOMPARE(harness.opener.opened[0].first, path);
    QVERIFY(harness.opener.opened[0].second.contains(path));
    QVERIFY(harness.messages.shown.isEmpty());
}

void TestSiteList::pathIsStored() {
    Harness harness;
    harness.form().LinkPath->setText(u" other list.txt"_s);
    QCOMPARE(harness.store->GetSetting(u"tarnwell"_s, u"TARNWELL"_s, u"linklist"_s, {}),
             u" other list.txt"_s);
    // A change of the path does not reload the list.
    QCOMPARE(harness.form().curtime->text(), u"0"_s);
}

QTEST_MAIN(TestSiteList)
#include "tst_sitelist.moc"
