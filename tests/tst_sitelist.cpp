// The site list file: the reader's rules, the writer's round trip, where the file is looked
// for, and the three File-menu commands.
#include "filesizelimit.h"
#include "harness.h"
#include "headlessoptions.h"
#include "headlessrun.h"
#include "sitelistfile.h"
#include "sitelistformat.h"
#include "startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QtTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// Each slot runs the reader, the writer or the File-menu commands. Most slots use a fresh Harness,
// which provides the form, the program folder, a fake browser and captured messages.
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
    void shown_data();
    void shown();
    void headlessPlan_data();
    void headlessPlan();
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
    // The lines read as several entries: "line entries text".
    QTest::addColumn<QStringList>("split");
    // The split list defaults to empty, since most texts have no line that reads as more than one
    // entry.
    const auto row = [](const char* name, const QString& text, const QStringList& entries,
                        const QStringList& split = {}) {
        QTest::newRow(name) << text << entries << split;
    };
    row("two on a line, a blank line, a third", u"http://a/,http://b/\r\n\r\nhttp://c/\r\n"_s,
        {u"http://a/"_s, u"http://b/"_s, QString(), u"http://c/"_s},
        {u"1 2 http://a/,http://b/"_s});
    row("last line without line end", u"a\r\nb"_s, {u"a"_s, u"b"_s});
    // A final line end only closes the last line. A second one starts a line of its own, which
    // adds one empty entry.
    row("one line end at the end adds nothing", u"a\r\n"_s, {u"a"_s});
    row("two line ends at the end add one", u"a\r\n\r\n"_s, {u"a"_s, QString()});
    row("lone LF and lone CR", u"a\nb\rc"_s, {u"a"_s, u"b"_s, u"c"_s});
    row("quoted comma", u"\"a,b\",c\r\n"_s, {u"a,b"_s, u"c"_s}, {u"1 2 \"a,b\",c"_s});
    row("quoted line end", u"\"a\r\nb\"\r\nc"_s, {u"a\r\nb"_s, u"c"_s});
    row("doubled quote", u"\"say \"\"hi\"\"\"\r\n"_s, {u"say \"hi\""_s});
    // Text after a closing quote, up to the next comma, is dropped.
    row("after the closing quote", u"\"a\" junk,b"_s, {u"a"_s, u"b"_s}, {u"1 2 \"a\" junk,b"_s});
    // A quote never closed runs to the end of the text, so its comma stays part of the one entry.
    row("quote never closed", u"\"abc,def"_s, {u"abc,def"_s});
    // A quote that does not open a field is an ordinary character.
    row("quote inside a field", u"a\"b,c"_s, {u"a\"b"_s, u"c"_s}, {u"1 2 a\"b,c"_s});
    row("blanks before a field", u"   a\r\n\tb, c"_s, {u"a"_s, u"b"_s, u"c"_s}, {u"2 2 \tb, c"_s});
    row("blanks after a field stay", u"a  ,b\t\r\n"_s, {u"a  "_s, u"b\t"_s}, {u"1 2 a  ,b\t"_s});
    row("empty fields", u"a,,b"_s, {u"a"_s, QString(), u"b"_s}, {u"1 3 a,,b"_s});
    // A comma before a line end yields an empty field, whereas a comma or blanks at the very end
    // of the text add nothing.
    row("comma before a line end", u"a,\r\nb"_s, {u"a"_s, QString(), u"b"_s}, {u"1 2 a,"_s});
    row("comma at the end", u"a,"_s, {u"a"_s});
    row("blanks at the end", u"a\r\n   "_s, {u"a"_s});
    row("blank line", u"\r\n"_s, {QString()});
    row("empty file", QString(), {});
    // A leading byte order mark is not part of the first entry.
    row("byte order mark", QString(QChar(0xFEFF)) + u"a"_s, {u"a"_s});
    row("an address with a comma, quoted and not, lines counted across a quoted line end",
        u"http://h/?ids=1,2\r\n\"http://h/?ids=3,4\"\r\n\"x\ny\"\rp,q,r"_s,
        {u"http://h/?ids=1"_s, u"2"_s, u"http://h/?ids=3,4"_s, u"x\ny"_s, u"p"_s, u"q"_s, u"r"_s},
        {u"1 2 http://h/?ids=1,2"_s, u"5 3 p,q,r"_s});
}

void TestSiteList::parse() {
    QFETCH(QString, text);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, split);
    QList<sitelistformat::SplitLine> lines;
    // `parse` takes the entry limit and, optionally, a list to fill with a record for each line
    // read as more than one entry.
    QCOMPARE(sitelistformat::parse(text, maxSiteListEntries, &lines), entries);
    QStringList said;
    for (const sitelistformat::SplitLine& line : lines) {
        said.append(u"%1 %2 %3"_s.arg(line.line).arg(line.entries).arg(line.text));
    }
    QCOMPARE(said, split);
}

void TestSiteList::parseStopsAtTheLimit() {
    // The limit counts entries: with 3, the reader stops before "d".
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
    // Save writes the combo box's entries to the file named in LinkPath, and Open reads them back.
    // The combo box is cleared in between, so the list can only come from the file.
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
    // Only an entry that needs it is quoted: blanks alone do not, a comma does. Every line, the
    // last included, ends in CRLF.
    QCOMPARE(file.readAll(), QByteArray("http://a/\r\nb c\r\n\"x,y\"\r\n"));
}

// Random and truncated files, with a fixed seed: whatever a file holds, the list it gives is
// written and read back unchanged.
void TestSiteList::randomFilesReadBackAsWritten() {
    // The fixed seed makes a failing round repeat exactly.
    QRandomGenerator random(20261212);
    // The three quote characters raise how often quotes come up. The alphabet also holds CR, LF, a
    // byte order mark and NUL, the characters the reader treats specially.
    const QString alphabet = u"ab ,\t\r\n\"\"\"x:/\\\u00e9\ufeff"_s + QChar(0);
    for (int round = 0; round < 2000; ++round) {
        QString text(random.bounded(120), QChar());
        for (QChar& c : text) {
            c = alphabet.at(random.bounded(alphabet.size()));
        }
        // The second pass parses the first half of the same text, which can cut it inside a quote
        // or between CR and LF.
        for (const QString& file : {text, text.left(text.size() / 2)}) {
            const QStringList entries = sitelistformat::parse(file);
            // The property holds for any list the reader can give: formatting it and parsing again
            // returns the same list, whether or not it returns the original text.
            QCOMPARE(sitelistformat::parse(sitelistformat::format(entries)), entries);
        }
    }
}

void TestSiteList::loadReplacesTheListAndKeepsTheIndex() {
    Harness harness;
    FrmBrowser& form = harness.form();
    form.cboAddress->addItems({u"old1"_s, u"old2"_s});
    // A typed address, a counter of 9 and index 1 are set first, so the checks below show which of
    // them Open resets.
    form.cboAddress->setEditText(u"typed"_s);
    form.curtime->setText(u"9"_s);
    harness.session().setCurrentAddressIndex(1);
    harness.writeFile(u"links.txt"_s, "new1\r\nnew2\r\nnew3\r\n");

    form.mOpen->trigger();

    QCOMPARE(form.cboAddress->count(), 3);
    QCOMPARE(form.cboAddress->itemText(0), u"new1"_s);
    // Open clears the typed address and zeroes the counter, keeps the cycle's index and loads no
    // page.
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
    // The window must be shown and active before the keys reach it through the focused widget; the
    // wait gives up after 30 s.
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, 30000));
    form.LinkPath->setFocus();
    form.LinkPath->clear();
    // The name is typed into LinkPath, and Ctrl+O then acts as the Open command.
    QTest::keyClicks(QApplication::focusWidget(), u"nothing-here.txt"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(form.cboAddress->count(), 0);
    QCOMPARE(form.cboAddress->currentText(), QString());
    // Said once the command has ended, and again at the next Open of the same name: each
    // Open is a request that deserves its answer.
    QVERIFY(harness.messages.shown.isEmpty());
    // QTRY_COMPARE spins the event loop until the message arrives, since it is shown only after
    // the command returns.
    QTRY_COMPARE(harness.messages.shown.size(), 1);
    QVERIFY(harness.messages.shown[0].contains(u"nothing-here.txt\" does not exist"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(harness.messages.shown.size(), 2);
    QCOMPARE(harness.messages.shown[1], harness.messages.shown[0]);
    // The missing name stays in LinkPath exactly as typed.
    QCOMPARE(form.LinkPath->text(), u"nothing-here.txt"_s);
}

void TestSiteList::loadAtMost32767Entries() {
    Harness harness;
    QByteArray text;
    // Three more lines than the window takes: the first 32 767 are kept, and the last kept one is
    // number 32 766.
    for (int i = 0; i < 32770; ++i) {
        text += "http://127.0.0.1/" + QByteArray::number(i) + "\r\n";
    }
    harness.writeFile(u"links.txt"_s, text);
    harness.form().mOpen->trigger();
    QCOMPARE(harness.form().cboAddress->count(), 32767);
    QCOMPARE(harness.form().cboAddress->itemText(32766), u"http://127.0.0.1/32766"_s);
}

void TestSiteList::shown_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    // Only the password part before "@" is masked; the user name stays.
    QTest::newRow("a password") << u"http://admin:hunter2@/"_s << u"http://admin:***@/"_s;
    QTest::newRow("a password without a scheme")
        << u"admin:hunter2@host/x"_s << u"admin:***@host/x"_s;
    QTest::newRow("a password with @ in it, longer than the cut")
        << u"http://u:p@ss"_s + QString(90, u'w') + u"@h/"_s << u"http://u:***@h/"_s;
    // An "@" after the path has begun is not taken as credentials.
    QTest::newRow("an @ in the query is no password")
        << u"http://h/?a=b:c@d"_s << u"http://h/?a=b:c@d"_s;
    // Control characters, tabs, line ends and U+0085 are written as escapes, so the name cannot
    // move or clear a terminal.
    QTest::newRow("control characters")
        << u"a\x1b[2Jb\x07\tc\r\n\u0085"_s << u"a\\x1b[2Jb\\x07\\tc\\r\\n\\x85"_s;
    QTest::newRow("bytes that were no text")
        << QString::fromUtf8("\xff\xfezi") << u"\\u{fffd}\\u{fffd}zi"_s;
    QTest::newRow("a change of writing direction")
        << u"http://h/\u202eexe.txt"_s << u"http://h/\\u{202e}exe.txt"_s;
    QTest::newRow("letters of any script stay")
        << u"http://\u00fc.example/\u65e5"_s << u"http://\u00fc.example/\u65e5"_s;
    // Worked: 100 characters are cut to the first 80 followed by "...".
    QTest::newRow("cut after 80") << QString(100, u'a') << QString(80, u'a') + u"..."_s;
}

// An entry as a message names it on a terminal.
void TestSiteList::shown() {
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QCOMPARE(sitelistformat::shown(entry), shown);
}

void TestSiteList::headlessPlan_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("planned");
    QTest::addColumn<QString>("lastPlanned");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QStringList>("notes");
    QByteArray many;
    for (int i = 0; i < 40000; ++i) {
        many += "http://127.0.0.1/" + QByteArray::number(i) + "\r\n";
    }
    // A run without a window has no 32 767-entry limit, so all 40 000 entries are planned.
    QTest::newRow("40,000 entries, read whole")
        << many << 40000 << u"http://127.0.0.1/39999"_s << 0 << QStringList();
    // Each blank line is an empty entry that makes no address. All 32 767 are counted, and the
    // note names the first three, then "...".
    QTest::newRow("32,767 blank lines, then addresses")
        << QByteArray(32767, '\n') + "http://a/\nhttp://b/\n"
        << 2 << u"http://b/"_s << 32767
        << QStringList{u"vantrel: site list entries that make no address, skipped (32767): "
                       u"\"\", \"\", \"\", ..."_s};
    QTest::newRow("an address with a comma")
        << QByteArray("http://127.0.0.1/?ids=1,2\r\n\"http://127.0.0.1/?ids=3,4\"\r\n") << 3
        << u"http://127.0.0.1/?ids=3,4"_s << 0
        << QStringList{u"vantrel: site list lines read as several entries at a comma (1): line 1 "
                       u"as 2 entries: \"http://127.0.0.1/?ids=1,2\"; an address that holds a "
                       u"comma is read whole in double quotes"_s};
    // The note names skipped entries in their `shown` form, with the password masked and escape
    // bytes written out.
    QTest::newRow("a password and control bytes, named as they would not print")
        << QByteArray(
               "http://admin:hunter2@/\r\n\x1b[2J\x1b]0;owned\x07http://x/\r\nhttp://ok/\r\n")
        << 1 << u"http://ok/"_s << 2
        << QStringList{u"vantrel: site list entries that make no address, skipped (2): "
                       u"\"http://admin:***@/\", \"\\x1b[2J\\x1b]0;owned\\x07http://x/\""_s};
    // Form feeds and vertical tabs are blanks to an address bar: "zi" alone would be loaded.
    const char binary[] = "\x0c\x0bzi\x0c\r\n\x1f\x8b\x08\x00\xff\r\nhttp://ok/\r\n";
    // `sizeof - 1` drops only the terminating NUL, so the file keeps its embedded zero byte.
    QTest::newRow("a binary file's bytes make no address")
        << QByteArray(binary, sizeof binary - 1) << 1 << u"http://ok/"_s << 2
        << QStringList{u"vantrel: site list entries that make no address, skipped (2): "
                       u"\"\\x0c\\x0bzi\\x0c\", \"\\x1f\\u{fffd}\\x08\\x00\\u{fffd}\""_s};
}

// A run without a window takes every entry of its list, and says what it leaves out or reads
// otherwise than it may look.
void TestSiteList::headlessPlan() {
    QFETCH(QByteArray, file);
    QFETCH(int, planned);
    QFETCH(QString, lastPlanned);
    QFETCH(int, skipped);
    QFETCH(QStringList, notes);
    QTemporaryDir folder;
    const QString list = folder.filePath(u"plan.txt"_s);
    QFile write(list);
    QVERIFY(write.open(QIODevice::WriteOnly) && write.write(file) == file.size());
    write.close();
    // The result is a variant of the options or a problem text, and a problem fails the row with
    // that text.
    const auto parsed = parseHeadless({u"--list"_s, list, u"--loads"_s, u"1"_s});
    if (const auto* problem = std::get_if<QString>(&parsed)) {
        QFAIL(qPrintable(*problem));
    }
    const auto& options = std::get<HeadlessOptions>(parsed);
    QCOMPARE(options.plan.size(), planned);
    QCOMPARE(options.plan.last(), lastPlanned);
    QCOMPARE(options.skipped.size(), skipped);
    // `siteListNotes` builds the warnings from what the options record of skipped entries and
    // split lines.
    QCOMPARE(siteListNotes(options), notes);
}

void TestSiteList::resolve_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inProgramFolder");
    QTest::newRow("plain name") << u"list.txt"_s << true;
    // Blanks and shell characters are kept as part of a plain name, which is joined to the program
    // folder.
    QTest::newRow("name with blanks and shell characters") << u"my list;$(x).txt"_s << true;
    QTest::newRow("relative path") << u"sub/list.txt"_s << true;
    // An absolute path is used as given, not joined to the program folder.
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
    // `writeOutsideFile` returns the absolute path of a file outside the program folder.
    const QString absolute = harness.writeOutsideFile(u"elsewhere.txt"_s, "one\r\ntwo\r\n");
    FrmBrowser& form = harness.form();
    form.LinkPath->setText(absolute);
    // Start-up reads the list named in LinkPath, which here is the absolute path.
    harness.program->startup().Form_Load();
    QCOMPARE(form.cboAddress->count(), 2);

    // Inserted at the front, so the saved file shows the combo box's order.
    form.cboAddress->insertItem(0, u"three"_s);
    form.mSave->trigger();
    QVERIFY(harness.messages.shown.isEmpty());
    QFile file(absolute);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("three\r\none\r\ntwo\r\n"));

    form.cboAddress->clear();
    form.mOpen->trigger();
    QCOMPARE(form.cboAddress->count(), 3);

    // The Edit command hands the file to the harness's opener, which records the path and a second
    // string.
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
        // Opening a FIFO to read blocks until a writer comes, so the 2 s check below catches a
        // hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        form.LinkPath->setText(kind);
    } else {
        // /dev/zero never ends, so reading it whole would not return.
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
        form.LinkPath->setText(kind);
    }
    form.cboAddress->addItem(u"http://127.0.0.1/"_s);
    QElapsedTimer clock;
    clock.start();
    if (save) {
        form.mSave->trigger();
        // A refused save shows exactly one message, and that message names the file.
        QCOMPARE(harness.messages.shown.size(), 1);
        QVERIFY(harness.messages.shown[0].contains(form.LinkPath->text()));
    } else {
        form.mOpen->trigger();
        QCOMPARE(form.cboAddress->count(), 0);
    }
    // The whole command must return within 2000 ms.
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
        // The size cap lasts only for this block, around the Save. 2000 entries of about 27
        // characters far exceed 4096 bytes, so the write fails.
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
    // The name, blanks and shell characters included, reaches the opener as one path joined to the
    // program folder, and no message is shown.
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
    // The setting keeps the text exactly as typed, leading blank included.
    harness.form().LinkPath->setText(u" other list.txt"_s);
    QCOMPARE(harness.store->GetSetting(u"tarnwell"_s, u"TARNWELL"_s, u"linklist"_s, {}),
             u" other list.txt"_s);
    // A change of the path does not reload the list.
    QCOMPARE(harness.form().curtime->text(), u"0"_s);
}

// Unlike the other tests, this one needs a full QApplication, since it builds the form's widgets.
QTEST_MAIN(TestSiteList)
#include "tst_sitelist.moc"
