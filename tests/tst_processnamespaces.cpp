// Whether the engine's renderers got namespaces of their own: the comparison of a renderer's
// namespaces with the program's, and the line that says which are shared.
#include "processnamespaces.h"

#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TestProcessNamespaces : public QObject {
    Q_OBJECT
private slots:
    void compared_data();
    void compared();
    void readFromProc();
};

void TestProcessNamespaces::compared_data() {
    QTest::addColumn<QStringList>("renderer"); // user, pid, net
    QTest::addColumn<QStringList>("shared");   // "unknown": nothing can be told
    QTest::addColumn<QString>("said");         // part of the line
    const QStringList apart = {u"user:[2]"_s, u"pid:[2]"_s, u"net:[2]"_s};
    QTest::newRow("all apart: the sandbox whole") << apart << QStringList() << QString();
    QTest::newRow("user shared") << QStringList{u"user:[1]"_s, u"pid:[2]"_s, u"net:[2]"_s}
                                 << QStringList{u"user"_s}
                                 << u"share this program's user namespace, "_s;
    QTest::newRow("pid shared") << QStringList{u"user:[2]"_s, u"pid:[1]"_s, u"net:[2]"_s}
                                << QStringList{u"pid"_s}
                                << u"share this program's PID namespace, "_s;
    QTest::newRow("net shared") << QStringList{u"user:[2]"_s, u"pid:[2]"_s, u"net:[1]"_s}
                                << QStringList{u"net"_s}
                                << u"share this program's network namespace, "_s;
    QTest::newRow("all shared: no namespace could be made")
        << QStringList{u"user:[1]"_s, u"pid:[1]"_s, u"net:[1]"_s}
        << QStringList{u"user"_s, u"pid"_s, u"net"_s}
        << u"share this program's user, PID and network namespaces, "_s;
    QTest::newRow("a link unreadable") << QStringList{u"user:[2]"_s, QString(), u"net:[1]"_s}
                                       << QStringList{u"unknown"_s} << QString();
    QTest::newRow("a renderer gone")
        << QStringList{QString(), QString(), QString()} << QStringList{u"unknown"_s} << QString();
}

// Only a namespace that is the same on both sides counts as shared; a link that cannot be read
// tells nothing, rather than a sandbox whole or broken.
void TestProcessNamespaces::compared() {
    QFETCH(QStringList, renderer);
    QFETCH(QStringList, shared);
    QFETCH(QString, said);
    const ProcessNamespaces program = {u"user:[1]"_s, u"pid:[1]"_s, u"net:[1]"_s};
    const auto found = sharedNamespaces(program, {renderer[0], renderer[1], renderer[2]});
    if (shared == QStringList{u"unknown"_s}) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(*found, shared);
    if (!said.isEmpty()) {
        const QString line = weakSandboxLine(*found);
        QVERIFY2(line.startsWith(u"vantrel: "_s) && line.contains(said), qPrintable(line));
        QVERIFY(line.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s));
        QVERIFY(!line.contains(u'\n'));
    }
    // Unreadable on the program's side tells nothing either.
    QVERIFY(!sharedNamespaces({u"user:[1]"_s, QString(), u"net:[1]"_s}, program));
}

// The links of /proc as they are: this program's own, by "self" and by its id, are read and
// alike; a process that does not exist has none.
void TestProcessNamespaces::readFromProc() {
    const ProcessNamespaces self = namespacesOf(u"self"_s);
    QVERIFY2(self.user.startsWith(u"user:["_s), qPrintable(self.user));
    QVERIFY2(self.pid.startsWith(u"pid:["_s), qPrintable(self.pid));
    QVERIFY2(self.net.startsWith(u"net:["_s), qPrintable(self.net));
    const auto same = sharedNamespaces(self, namespacesOf(QString::number(::getpid())));
    QVERIFY(same);
    QCOMPARE(*same, (QStringList{u"user"_s, u"pid"_s, u"net"_s}));
    QVERIFY(!sharedNamespaces(self, namespacesOf(u"999999999"_s)));
}

QTEST_GUILESS_MAIN(TestProcessNamespaces)
#include "tst_processnamespaces.moc"
