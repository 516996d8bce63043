// The built program driven through the X server with xdotool, under a window manager, as a
// person drives it: typing an address and Enter, the menus' keys with the focus in the
// address box, a pick from the drop-down with the keyboard, restored sizes that cannot lose
// the window, and a size preset on a maximized window.
#include "browsercontrol.h"
#include "fakebrowser.h"
#include "frmbrowser.h"
#include "httpfixture.h"
#include "inisettingsstore.h"
#include "settingstable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Runs a command to its end (at most 10 s) and returns what it printed.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString xdotool(const QStringList& arguments) {
    return run(u"xdotool"_s, arguments);
}

bool windowManagerRuns() {
    return run(u"xprop"_s, {u"-root"_s, u"_NET_SUPPORTING_WM_CHECK"_s}).contains(u"window id"_s);
}

} // namespace

class TestRealInput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void typeAnAddressAndPressEnter();
    void menuKeysInTheAddressBox();
    void badStoredSize_data();
    void badStoredSize();
    void presetOnAMaximizedWindow();
    void blankEntryNeverJoins();
    void reloadJoinsTheList();
    void messageAtTheStartStandsOverTheWindow();

private:
    // Starts the program with these settings besides the site list (list.txt unless another is
    // named); returns its window.
    QString start(const QList<std::pair<QString, QString>>& sizes = {}, const QString& list = {});
    QRect geometry(const QString& window) const;
    void clickAddressBox();
    QSize clientSize() const;
    QSize outerSize() const;
    QString caption() const { return xdotool({u"getwindowname"_s, m_window}); }
    bool requested(const QString& title) const;
    int requests(const QString& title) const;
    // The list as "File > Save Site List" writes it.
    QStringList savedList();
    void typeAndEnter(const QString& text);

    HttpFixture m_server;
    QProcess m_windowManager;
    QPoint m_addressBox; // the address box's middle, in the window's own coordinates
    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_program;
    QString m_window;
};

void TestRealInput::initTestCase() {
    QVERIFY(m_server.listening());
    QVERIFY2(!run(u"which"_s, {u"xdotool"_s}).isEmpty(), "xdotool is not installed");
    {
        // Where the address box lies: the same window, built here with the same fonts and style.
        FakeBrowser browser;
        FrmBrowser probe(new BrowserControl(browser));
        probe.show();
        // Measured before the window manager starts: the address box's place in the window does
        // not depend on it, and the first window that a window manager just started maps could
        // stay unshown on a machine that had never run the tests.
        QVERIFY(QTest::qWaitForWindowExposed(&probe, 60000));
        m_addressBox = probe.cboAddress->mapTo(&probe, probe.cboAddress->rect().center());
    }
    // A window manager decorates and maximizes windows; `make test`'s display has none.
    if (!windowManagerRuns()) {
        m_windowManager.start(u"openbox"_s, {u"--sm-disable"_s});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox could not be started");
        QTRY_VERIFY_WITH_TIMEOUT(windowManagerRuns(), 10000);
    }
}

void TestRealInput::cleanupTestCase() {
    if (m_windowManager.state() != QProcess::NotRunning) {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(5000);
    }
}

void TestRealInput::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QDir(m_dir->path()).mkpath(u"config"_s);
    QDir(m_dir->path()).mkpath(u"bin"_s);
    QFile list(m_dir->filePath(u"list.txt"_s));
    QVERIFY(list.open(QIODevice::WriteOnly));
    for (const QString& title : {u"a"_s, u"b"_s, u"c"_s}) {
        list.write(m_server.page(title).toUtf8() + "\r\n");
    }
    list.close();
    // The desktop's opener, as the program finds it on its PATH: it notes what it was given.
    QFile opener(m_dir->filePath(u"bin/xdg-open"_s));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$(dirname \"$0\")/../opened\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestRealInput::cleanup() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(10000)) {
            m_program.kill();
            m_program.waitForFinished();
        }
    }
    m_window.clear();
}

QString TestRealInput::start(const QList<std::pair<QString, QString>>& sizes, const QString& list) {
    IniSettingsStore store(m_dir->filePath(u"config"_s));
    settings::write(store, settings::linkList,
                    list.isEmpty() ? m_dir->filePath(u"list.txt"_s) : list);
    settings::write(store, settings::interval, u"1000"_s);
    for (const auto& [key, value] : sizes) {
        store.SaveSetting(settings::application, settings::sizeSectionRead, key, value);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
    environment.insert(u"PATH"_s, m_dir->filePath(u"bin"_s) + u':' + environment.value(u"PATH"_s));
    m_program.setProcessEnvironment(environment);
    m_program.start(QCoreApplication::applicationDirPath() + u"/../vantrel"_s, {});
    if (!m_program.waitForStarted()) {
        return {};
    }
    const QString pid = QString::number(m_program.processId());
    for (int i = 0; i < 300 && m_window.isEmpty(); ++i) {
        m_window =
            xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid, u"--name"_s, u"VanTrel"_s})
                .section(u'\n', 0, 0);
        if (m_window.isEmpty()) {
            QTest::qWait(100);
        }
    }
    return m_window;
}

void TestRealInput::clickAddressBox() {
    xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(m_addressBox.x()),
             QString::number(m_addressBox.y()), u"click"_s, u"1"_s});
}

QSize TestRealInput::clientSize() const {
    const auto match = QRegularExpression(u"Geometry: (\\d+)x(\\d+)"_s)
                           .match(xdotool({u"getwindowgeometry"_s, m_window}));
    return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
}

// The client size with the frame that the window manager puts around it.
QSize TestRealInput::outerSize() const {
    const QStringList extents =
        run(u"xprop"_s, {u"-id"_s, m_window, u"_NET_FRAME_EXTENTS"_s}).section(u'=', 1).split(u',');
    if (extents.size() != 4) {
        return {};
    }
    const auto at = [&extents](int i) { return extents[i].trimmed().toInt(); };
    return clientSize() + QSize(at(0) + at(1), at(2) + at(3));
}

// Where a window stands on the screen, and its size.
QRect TestRealInput::geometry(const QString& window) const {
    QHash<QString, int> values;
    for (const QString& line :
         xdotool({u"getwindowgeometry"_s, u"--shell"_s, window}).split(u'\n')) {
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    }
    return {values.value(u"X"_s), values.value(u"Y"_s), values.value(u"WIDTH"_s),
            values.value(u"HEIGHT"_s)};
}

bool TestRealInput::requested(const QString& title) const {
    return std::any_of(m_server.targets().cbegin(), m_server.targets().cend(),
                       [&title](const QString& target) {
                           return target.startsWith(u"/page?title="_s + title + u'&');
                       });
}

void TestRealInput::typeAnAddressAndPressEnter() {
    QVERIFY(!start().isEmpty());
    clickAddressBox();
    xdotool({u"type"_s, u"--delay"_s, u"20"_s, m_server.page(u"Typed"_s)});
    xdotool({u"key"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(requested(u"Typed"_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"Typed - "_s), 20000);
    QVERIFY(caption().endsWith(u" second load"_s));
}

// With the focus in the address box: Ctrl+E opens the web site, Ctrl+N steps to entry 1,
// and the drop-down, opened and walked with the keys, loads the entry chosen.
void TestRealInput::menuKeysInTheAddressBox() {
    QVERIFY(!start().isEmpty());
    clickAddressBox();
    xdotool({u"key"_s, u"ctrl+e"_s});
    QFile opened(m_dir->filePath(u"opened"_s));
    QTRY_VERIFY_WITH_TIMEOUT(opened.exists(), 10000);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QVERIFY(opened.readAll().contains("site/index.html"));

    xdotool({u"key"_s, u"ctrl+n"_s});
    QTRY_VERIFY_WITH_TIMEOUT(requested(u"b"_s), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"b - "_s), 20000);

    xdotool({u"key"_s, u"alt+Down"_s});
    QTest::qWait(300);
    xdotool({u"key"_s, u"Down"_s, u"Return"_s});
    QTRY_VERIFY_WITH_TIMEOUT(requested(u"c"_s), 20000);
    QVERIFY(!requested(u"a"_s));
}

void TestRealInput::badStoredSize_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("width not a number") << settings::width.key << u"xyz"_s;
    QTest::newRow("huge width") << settings::width.key << u"1e9"_s;
    QTest::newRow("huge height") << settings::height.key << u"99999999"_s;
}

// The window is mapped and no larger than the screen, whatever size was stored.
void TestRealInput::badStoredSize() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY2(!start({{key, value}}).isEmpty(), "no window was mapped");
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QTRY_VERIFY(outerSize().isValid());
    const QSize outer = outerSize();
    QVERIFY2(outer.width() > 0 && outer.width() <= screen.width() && outer.height() > 0 &&
                 outer.height() <= screen.height(),
             qPrintable(u"%1x%2"_s.arg(outer.width()).arg(outer.height())));
}

// "Size to 640x480" on a maximized window gives the outer size of 640 x 480 with the frame
// of a normal window, and stores it.
void TestRealInput::presetOnAMaximizedWindow() {
    QVERIFY(!start().isEmpty());
    run(u"wmctrl"_s, {u"-i"_s, u"-r"_s, m_window, u"-b"_s, u"add,maximized_vert,maximized_horz"_s});
    const int screenWidth = QGuiApplication::primaryScreen()->size().width();
    QTRY_COMPARE_WITH_TIMEOUT(outerSize().width(), screenWidth, 10000);
    clickAddressBox();
    xdotool({u"key"_s, u"ctrl+F1"_s});
    QTRY_COMPARE_WITH_TIMEOUT(outerSize(), QSize(640, 480), 10000);
    QTest::qWait(500); // the frame settles; the size must stay
    QCOMPARE(outerSize(), QSize(640, 480));
    const IniSettingsStore store(m_dir->filePath(u"config"_s));
    QCOMPARE(settings::read(store, settings::width, {}), u" 9600"_s);
    QCOMPARE(settings::read(store, settings::height, {}), u" 7200"_s);
}

int TestRealInput::requests(const QString& title) const {
    return static_cast<int>(std::count_if(
        m_server.targets().cbegin(), m_server.targets().cend(), [&title](const QString& target) {
            return target.startsWith(u"/page?title="_s + title + u'&');
        }));
}

QStringList TestRealInput::savedList() {
    QFile list(m_dir->filePath(u"list.txt"_s));
    const QDateTime before = QFileInfo(list).lastModified();
    QTest::qWait(20);
    xdotool({u"key"_s, u"ctrl+s"_s});
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(list).lastModified() == before && clock.elapsed() < 5000) {
        QTest::qWait(50);
    }
    if (!list.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(list.readAll()).split(u"\r\n"_s);
}

void TestRealInput::typeAndEnter(const QString& text) {
    xdotool({u"key"_s, u"ctrl+a"_s});
    xdotool({u"type"_s, u"--delay"_s, u"10"_s, text});
    xdotool({u"key"_s, u"Return"_s});
}

// Open the list, load a page that is not in it (it joins the top), load it again, switch the
// cache, load it once more: no empty entry ever joins the list, and a new address still does.
void TestRealInput::blankEntryNeverJoins() {
    QVERIFY(!start().isEmpty());
    clickAddressBox();
    xdotool({u"key"_s, u"ctrl+o"_s});
    const QString other = m_server.page(u"Other"_s);
    const int before = requests(u"Other"_s); // the server serves every test of this program
    const int newBefore = requests(u"New"_s);
    typeAndEnter(other);
    QTRY_COMPARE_WITH_TIMEOUT(requests(u"Other"_s), before + 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"Other - "_s), 20000);
    xdotool({u"key"_s, u"Return"_s});
    QTRY_COMPARE_WITH_TIMEOUT(requests(u"Other"_s), before + 2, 20000);
    xdotool({u"key"_s, u"ctrl+b"_s});
    QTest::qWait(200);
    xdotool({u"key"_s, u"Return"_s});
    QTRY_COMPARE_WITH_TIMEOUT(requests(u"Other"_s), before + 3, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"Other - "_s), 20000);
    QTest::qWait(500);
    typeAndEnter(m_server.page(u"New"_s));
    QTRY_COMPARE_WITH_TIMEOUT(requests(u"New"_s), newBefore + 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"New - "_s), 20000);
    QTest::qWait(500);
    const QStringList saved = savedList();
    QCOMPARE(saved.mid(0, 2), QStringList({m_server.page(u"New"_s), other}));
    QVERIFY2(!saved.mid(0, saved.size() - 1).contains(QString()), qPrintable(saved.join(u'|')));
}

// The page shown, loaded again after a list that does not hold it was opened, joins the list.
void TestRealInput::reloadJoinsTheList() {
    QVERIFY(!start().isEmpty());
    clickAddressBox();
    const QString other = m_server.page(u"Other"_s);
    const int before = requests(u"Other"_s); // the server serves every test of this program
    typeAndEnter(other);
    QTRY_VERIFY_WITH_TIMEOUT(caption().startsWith(u"Other - "_s), 20000);
    xdotool({u"key"_s, u"ctrl+o"_s}); // the list from its file: a, b and c
    typeAndEnter(other);
    QTRY_COMPARE_WITH_TIMEOUT(requests(u"Other"_s), before + 2, 20000);
    QTest::qWait(1000);
    QCOMPARE(savedList().first(), other);
}

// A message said as the program starts (its stored site list is gone) stands over the window,
// not where the window was before the window manager placed it.
void TestRealInput::messageAtTheStartStandsOverTheWindow() {
    QVERIFY(!start({}, m_dir->filePath(u"gone.txt"_s)).isEmpty());
    const QString pid = QString::number(m_program.processId());
    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT((windows = xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, pid,
                                                 u"--name"_s, u"VanTrel"_s})
                                            .split(u'\n', Qt::SkipEmptyParts))
                                     .size() == 2,
                             10000);
    QRect main = geometry(windows[0]);
    QRect message = geometry(windows[1]);
    if (message.width() * message.height() > main.width() * main.height()) {
        std::swap(main, message);
    }
    QVERIFY2(main.contains(message.center()),
             qPrintable(u"the window at %1,%2 %3x%4, the message at %5,%6 %7x%8"_s.arg(main.x())
                            .arg(main.y())
                            .arg(main.width())
                            .arg(main.height())
                            .arg(message.x())
                            .arg(message.y())
                            .arg(message.width())
                            .arg(message.height())));
}

QTEST_MAIN(TestRealInput)
#include "e2e_xinput.moc"
