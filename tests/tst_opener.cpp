// The desktop's opener as a process of its own: the target is its one argument, and every
// way it can fail is reported in one message naming what could not be opened.
#include "fakes.h"
#include "opener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestOpener : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void failures_data();
    void failures();
    void targetIsOneArgument();

private:
    QTemporaryDir m_dir;
};

void TestOpener::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::link(u"/bin/false"_s, m_dir.filePath(u"%1open%2"_s)));
}

void TestOpener::failures_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("says"); // empty: no message
    QTest::newRow("opened") << u"true"_s << QString();
    QTest::newRow("ended with an error") << u"false"_s << u"exit code 1"_s;
    QTest::newRow("missing") << u"/nonexistent/xdg-open"_s << u"could not be started"_s;
    // The opener's name is said as it is, markers and all.
    QTest::newRow("%1 in its name")
        << m_dir.filePath(u"%1open%2"_s)
        << u"opener (%1) ended with exit code 1."_s.arg(m_dir.filePath(u"%1open%2"_s));
}

void TestOpener::failures() {
    QFETCH(QString, program);
    QFETCH(QString, says);
    FakeMessages messages;
    QtOpener opener(messages, program);
    opener.open(u"/some/folder"_s, u"the folder \"/some/folder\""_s);
    if (says.isEmpty()) {
        QTest::qWait(500);
        QVERIFY(messages.shown.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(messages.shown.size(), 1, 5000);
    QVERIFY(messages.shown[0].contains(u"the folder \"/some/folder\""_s));
    QVERIFY2(messages.shown[0].contains(says), qPrintable(messages.shown[0]));
    QTest::qWait(200);
    QCOMPARE(messages.shown.size(), 1);
}

// Blanks and shell characters stay in the one argument and run nothing.
void TestOpener::targetIsOneArgument() {
    QTemporaryDir dir;
    const QString script = dir.filePath(u"opener"_s);
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\necho \"$#:$1\" > \"$(dirname \"$0\")/args\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FakeMessages messages;
    QtOpener opener(messages, script);
    const QString target = u"/a b/$(touch x); c"_s;
    opener.open(target, u"it"_s);
    QFile args(dir.filePath(u"args"_s));
    QTRY_VERIFY_WITH_TIMEOUT(args.exists() && args.size() > 0, 5000);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(args.readAll()).trimmed(), u"1:"_s + target);
    QVERIFY(messages.shown.isEmpty());
}

QTEST_MAIN(TestOpener)
#include "tst_opener.moc"
