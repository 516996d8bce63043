// When a run without a window starts (--start-at) and what it says when it comes late or is
// ended early by a signal.
#include "headlessoptions.h"
#include "runtiming.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {
// A fixed "now" that `parseMoment` and `plan` measure against, so lateness, waits and the 24-hour
// limit come out the same on every run. For example, "just within a day ahead" is exactly 24 hours
// after it and is taken, while a year ahead is refused.
const QDateTime now = QDateTime(QDate(2026, 12, 13), QTime(11, 0), Qt::UTC);

// The reason a text was refused, for a failure's message; empty when it was taken.
template <typename T> QByteArray refusal(const std::variant<T, QString>& read) {
    // `get_if` gives null when the variant holds the taken value, so a taken text yields an empty
    // message instead of throwing.
    const QString* reason = std::get_if<QString>(&read);
    return reason ? reason->toLocal8Bit() : QByteArray();
}

// Builds a UTC moment on the same day as `now`, so a row need only give the time of day. The
// millisecond part defaults to 0, so whole-second rows compare exactly.
QDateTime utc(int hour, int minute, int second, int ms = 0) {
    return QDateTime(QDate(2026, 12, 13), QTime(hour, minute, second, ms), Qt::UTC);
}
} // namespace

// Each `*_data` slot fills a table, and QtTest runs the slot of the same name once per row,
// fetching that row's columns with QFETCH.
class TestRunTiming : public QObject {
    Q_OBJECT
private slots:
    void moment_data();
    void moment();
    void momentTravelsToCopies();
    void plan_data();
    void plan();
    void earlyEnd_data();
    void earlyEnd();
};

void TestRunTiming::moment_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("moment"); // invalid: refused
    QTest::addColumn<QString>("problem");
    // The words every refusal of a malformed text must contain. Rows that are well formed but name
    // an impossible or too distant moment expect other words instead.
    const QString form = u"takes a moment in UTC"_s;
    QTest::newRow("UTC") << u"2026-12-13T12:00:00Z"_s << utc(12, 0, 0) << QString();
    QTest::newRow("tenths") << u"2026-12-13T12:00:00.5Z"_s << utc(12, 0, 0, 500) << QString();
    QTest::newRow("milliseconds") << u"2026-12-13T12:00:00.042Z"_s << utc(12, 0, 0, 42)
                                  << QString();
    QTest::newRow("an offset east")
        << u"2026-12-13T13:30:00+01:00"_s << utc(12, 30, 0) << QString();
    // Worked: 22:00 at -05:30 is 22:00 + 5:30 = 03:30 UTC on the next day, so the taken moment
    // crosses midnight into the day of `now`.
    QTest::newRow("an offset west, over midnight")
        << u"2026-12-12T22:00:00-05:30"_s << utc(3, 30, 0) << QString();
    QTest::newRow("zero offset") << u"2026-12-13T12:00:00+00:00"_s << utc(12, 0, 0) << QString();
    // Lateness is no reason to refuse a moment. The text is taken, and `plan` later reports how
    // late it is.
    QTest::newRow("long past: taken, the run says how late")
        << u"2020-01-01T00:00:00Z"_s << QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)
        << QString();
    // From here on, each text that departs from the one accepted form is refused with the form's
    // words. That covers a missing zone, a blank or lower case letter, missing seconds, too long a
    // fraction, a colonless or out-of-range offset, bare digits and trailing text.
    QTest::newRow("no zone") << u"2026-12-13T12:00:00"_s << QDateTime() << form;
    QTest::newRow("a blank for T") << u"2026-12-13 12:00:00Z"_s << QDateTime() << form;
    QTest::newRow("lower case") << u"2026-12-13t12:00:00z"_s << QDateTime() << form;
    QTest::newRow("no seconds") << u"2026-12-13T12:00Z"_s << QDateTime() << form;
    QTest::newRow("four digits of fraction")
        << u"2026-12-13T12:00:00.0001Z"_s << QDateTime() << form;
    QTest::newRow("offset without colon") << u"2026-12-13T12:00:00+0100"_s << QDateTime() << form;
    QTest::newRow("offset of a day") << u"2026-12-13T12:00:00+24:00"_s << QDateTime() << form;
    QTest::newRow("seconds since 1970") << u"1797163200"_s << QDateTime() << form;
    QTest::newRow("trailing text") << u"2026-12-13T12:00:00Z now"_s << QDateTime() << form;
    // A text in the right form whose fields name no real moment gets different words than a
    // malformed one. This covers a day past the month's end, hour 24 and second 60.
    QTest::newRow("no such day") << u"2026-02-30T12:00:00Z"_s << QDateTime()
                                 << u"names no moment that exists"_s;
    QTest::newRow("hour 24") << u"2026-12-13T24:00:00Z"_s << QDateTime()
                             << u"names no moment that exists"_s;
    QTest::newRow("a leap second")
        << u"2026-12-31T23:59:60Z"_s << QDateTime() << u"names no moment that exists"_s;
    // The boundary is inclusive: a moment exactly 24 hours after `now` is still taken.
    QTest::newRow("just within a day ahead")
        << u"2026-12-14T11:00:00Z"_s << QDateTime(QDate(2026, 12, 14), QTime(11, 0), Qt::UTC)
        << QString();
    QTest::newRow("a year ahead (a mistyped year)")
        << u"2027-12-13T12:00:00Z"_s << QDateTime() << u"more than 24 hours ahead"_s;
}

// Every form taken gives the moment in UTC; every other is refused with words that say what
// is wrong and name the text given.
void TestRunTiming::moment() {
    QFETCH(QString, text);
    QFETCH(QDateTime, moment);
    QFETCH(QString, problem);
    // The result is a variant holding either the moment or the reason it was refused. `now` is
    // passed in only so the distance ahead can be checked.
    const auto read = runtiming::parseMoment(text, now);
    if (moment.isValid()) {
        // The refusal text is carried into the failure message, so a row that was wrongly refused
        // shows why.
        QVERIFY2(std::holds_alternative<QDateTime>(read), refusal(read).constData());
        QCOMPARE(std::get<QDateTime>(read), moment);
        // QDateTime equality compares instants, so a result in another time spec would pass the
        // line above. This line holds the result to UTC itself.
        QCOMPARE(std::get<QDateTime>(read).timeSpec(), Qt::UTC);
    } else {
        QVERIFY(std::holds_alternative<QString>(read));
        const QString said = std::get<QString>(read);
        // Both checks run on the one message: it must say what is wrong and quote the given text
        // back.
        QVERIFY2(said.contains(problem) && said.contains(text), qPrintable(said));
    }
}

// The parent hands its copies the moment on their command lines: each copy reads back the
// same moment, to the millisecond, and one chosen by the parent is read too.
void TestRunTiming::momentTravelsToCopies() {
    // `parseHeadless` reads the list named by `--list`, so the copy's arguments must name a real
    // file. A one-entry list is written here first.
    QTemporaryDir folder;
    const QString list = folder.filePath(u"list.txt"_s);
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("http://127.0.0.1/\r\n");
    file.close();
    HeadlessOptions parent;
    parent.list = list;
    parent.duration = 60;
    // `currentDateTimeUtc` carries milliseconds, so the comparison below checks that they survive
    // the trip through the copy's command line. The lead for the largest number of copies keeps
    // the moment ahead of the clock.
    parent.startAt = QDateTime::currentDateTimeUtc().addMSecs(
        runtiming::copiesLead(HeadlessOptions::maxCopies).count() + 7);
    // `copyArguments` builds a copy's argument list for the given results file. `mid(1)` drops its
    // first element, as `parseHeadless` is given only the options (compare headlessPlan).
    const auto copy = parseHeadless(parent.copyArguments(folder.filePath(u"r-1.csv"_s)).mid(1));
    QVERIFY2(std::holds_alternative<HeadlessOptions>(copy), refusal(copy).constData());
    QCOMPARE(std::get<HeadlessOptions>(copy).startAt, parent.startAt);

    // With no moment set, the copy's arguments must carry none either, so the copy starts at once.
    parent.startAt.reset();
    const auto atOnce = parseHeadless(parent.copyArguments(folder.filePath(u"r-2.csv"_s)).mid(1));
    QVERIFY(std::holds_alternative<HeadlessOptions>(atOnce));
    QVERIFY(!std::get<HeadlessOptions>(atOnce).startAt);
}

void TestRunTiming::plan_data() {
    QTest::addColumn<QDateTime>("moment"); // invalid: none given
    QTest::addColumn<int>("duration");     // 0: --loads instead
    QTest::addColumn<qint64>("waitMs");
    QTest::addColumn<qint64>("lateMs");
    QTest::addColumn<qint64>("runForMs"); // -1: no duration
    QTest::addColumn<bool>("tooLate");
    QTest::newRow("no moment") << QDateTime() << 60 << 0LL << 0LL << 60'000LL << false;
    QTest::newRow("no moment, loads") << QDateTime() << 0 << 0LL << 0LL << -1LL << false;
    // Worked: a moment 2500 ms ahead gives a wait of 2500, and the run ends 2500 + 60 000 = 62 500
    // ms after `now`.
    QTest::newRow("ahead: the duration counts from the moment")
        << now.addMSecs(2500) << 60 << 2500LL << 0LL << 62'500LL << false;
    QTest::newRow("now") << now << 60 << 0LL << 0LL << 60'000LL << false;
    // Worked: being 12 400 ms late against 60 s leaves 60 000 - 12 400 = 47 600 ms to run, with no
    // wait.
    QTest::newRow("late: what is left of the duration")
        << now.addMSecs(-12'400) << 60 << 0LL << 12'400LL << 47'600LL << false;
    // Being late by 59 999 ms still leaves 1 ms, so the run is not too late.
    QTest::newRow("late by all but a millisecond")
        << now.addMSecs(-59'999) << 60 << 0LL << 59'999LL << 1LL << false;
    // Only when the whole duration has passed (0 ms left) is the run too late.
    QTest::newRow("late by the whole duration")
        << now.addSecs(-60) << 60 << 0LL << 60'000LL << 0LL << true;
    QTest::newRow("late by more") << now.addSecs(-3600) << 60 << 0LL << 3'600'000LL << 0LL << true;
    // A run counted in loads has no end in time, so it is never too late. Its lateness is still
    // reported, and `runForMs` stays empty.
    QTest::newRow("late with loads: all of them still made")
        << now.addSecs(-3600) << 0 << 0LL << 3'600'000LL << -1LL << false;
}

void TestRunTiming::plan() {
    QFETCH(QDateTime, moment);
    QFETCH(int, duration);
    QFETCH(qint64, waitMs);
    QFETCH(qint64, lateMs);
    QFETCH(qint64, runForMs);
    QFETCH(bool, tooLate);
    // The table's sentinels become empty optionals here: an invalid moment means none was given,
    // and a duration of 0 means the run counts loads instead.
    const runtiming::Start start =
        runtiming::plan(moment.isValid() ? std::optional(moment) : std::nullopt,
                        duration > 0 ? std::optional(duration) : std::nullopt, now);
    QCOMPARE(start.waitMs, waitMs);
    QCOMPARE(start.lateMs, lateMs);
    // `value_or(-1)` maps an absent run length onto the table's -1.
    QCOMPARE(start.runForMs.value_or(-1), runForMs);
    QCOMPARE(start.tooLate, tooLate);
}

void TestRunTiming::earlyEnd_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("duration"); // 0: none
    QTest::addColumn<qint64>("done");  // -1: not counted (copies)
    QTest::addColumn<int>("loads");    // 0: none
    QTest::addColumn<QString>("text");
    // Elapsed time is cut to whole seconds, not rounded: 41 900 ms reads as 41 s.
    QTest::newRow("duration") << int(SIGTERM) << 41'900LL << 300 << 17LL << 0
                              << u"ended early by SIGTERM after 41 s of 300"_s;
    QTest::newRow("loads") << int(SIGINT) << 9000LL << 0 << 12LL << 100
                           << u"ended early by SIGINT after 12 loads of 100"_s;
    // With no count of loads done, as for a parent of copies, the text gives elapsed time instead:
    // 9000 ms reads as 9 s, followed by each copy's load count.
    QTest::newRow("copies' loads") << int(SIGHUP) << 9000LL << 0 << -1LL << 100
                                   << u"ended early by SIGHUP after 9 s, before 100 loads of "
                                      u"each copy"_s;
    // An elapsed time of -1 marks a signal that came before the start moment, and the text says so
    // instead of giving a time.
    QTest::newRow("before the start moment") << int(SIGTERM) << -1LL << 300 << 0LL << 0
                                             << u"ended early by SIGTERM before its --start-at"_s;
}

// What the summary says of a run a signal ended, and the parent of copies recognises the
// copy's line (and no other) to name the copy in it.
void TestRunTiming::earlyEnd() {
    QFETCH(int, signal);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, duration);
    QFETCH(qint64, done);
    QFETCH(int, loads);
    QFETCH(QString, text);
    // The same sentinel mapping as in `plan`: 0 or -1 in the table becomes an empty optional.
    const QString said = runtiming::earlyEndText(
        signal, elapsedMs, duration > 0 ? std::optional(duration) : std::nullopt,
        done >= 0 ? std::optional(done) : std::nullopt,
        loads > 0 ? std::optional(loads) : std::nullopt);
    QCOMPARE(said, text);
    // `earlyEndIn` picks the early-end words out of a copy's line that begins with the program's
    // prefix. The bare words without the prefix, and words with other text between prefix and
    // words, give nothing.
    QCOMPARE(runtiming::earlyEndIn(u"vantrel: "_s + said), std::optional(said));
    QVERIFY(!runtiming::earlyEndIn(said));
    QVERIFY(!runtiming::earlyEndIn(u"vantrel: copy 2 "_s + said));
}

// Runs with a core application only, with no widgets, since nothing here needs a window.
QTEST_GUILESS_MAIN(TestRunTiming)
#include "tst_runtiming.moc"
