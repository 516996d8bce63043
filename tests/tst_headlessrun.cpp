// A run without a window in this process, on browsers of the test's own: what is left of it
// once it has ended.
#include "browser.h"
#include "headlessoptions.h"
#include "headlessrun.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Each load ends well, with its line, as soon as the event loop runs. When it goes, it notes
// whether a session still heard it.
class InstantBrowser final : public Browser {
public:
    InstantBrowser(bool& heardAtItsEnd, QObject* parent)
        : Browser(parent), m_heardAtItsEnd(heardAtItsEnd) {}
    ~InstantBrowser() override {
        m_heardAtItsEnd = isSignalConnected(QMetaMethod::fromSignal(&Browser::loadClosed));
    }
    void Navigate(const QString& address) override {
        QTimer::singleShot(0, this, [this, address] {
            LoadRecord record;
            record.address = address;
            record.outcome = LoadOutcome::ok;
            record.ms = 5;
            emit loadClosed(record);
            emit lineReady(record); // nothing more to read of its page
        });
    }
    Outcome<QString> LocationName() const override { return u"Page"_s; }
    Outcome<QString> LocationURL() const override { return QString(); }
    bool Busy() const override { return false; }

private:
    bool& m_heardAtItsEnd;
};
} // namespace

class TestHeadlessRun : public QObject {
    Q_OBJECT
private slots:
    void teardown();
};

// Once the run has ended, each user's browser goes while its session still hears it, and the
// view that showed its page (deleted later, as the program's views are) is gone before the
// run returns, not left for an event loop that has ended.
void TestHeadlessRun::teardown() {
    QTemporaryDir folder;
    HeadlessOptions options;
    options.plan = {u"http://127.0.0.1/"_s};
    options.loads = 2;
    options.users = 2;
    options.quiet = true;
    options.results = folder.filePath(u"r.csv"_s);
    std::vector<std::unique_ptr<bool>> heard;
    QList<QPointer<QObject>> views;
    const BrowserFactory browsers = [&](int, QObject* parent) {
        heard.push_back(std::make_unique<bool>(false));
        auto* browser = new InstantBrowser(*heard.back(), parent);
        auto* view = new QObject;
        QObject::connect(browser, &QObject::destroyed, view, &QObject::deleteLater);
        views.append(view);
        return UserBrowser{browser, {}};
    };
    QString said;
    QTextStream out(&said);
    QTextStream err(&said);

    QCOMPARE(runHeadless(options, browsers, out, err, false), 0);

    QCOMPARE(views.size(), 2);
    for (const QPointer<QObject>& view : views) {
        QVERIFY(view.isNull());
    }
    for (const auto& sessionHeard : heard) {
        QVERIFY(*sessionHeard);
    }
}

QTEST_MAIN(TestHeadlessRun)
#include "tst_headlessrun.moc"
