// A run without a window in this process, on browsers of the test's own: what is left of it
// once it has ended.
#include "browser.h"
#include "headlessoptions.h"
#include "headlessrun.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Each load ends well, with its line, as soon as the event loop runs. It counts the loads
// its tracker closed, up to its own end.
class InstantBrowser final : public Browser {
public:
    InstantBrowser(int& closes, QObject* parent) : Browser(parent) {
        connect(&tracker(), &LoadTracker::closed, this, [&closes] { ++closes; });
    }
    void Navigate(const QString& address) override {
        const QUrl url(address);
        tracker().asked(url);
        QTimer::singleShot(0, this, [this, url] {
            LoadTracker& loads = tracker();
            loads.started(url);
            LoadTracker::End end;
            end.url = url;
            end.succeeded = true;
            loads.ended(end);
            loads.measured(loads.load(), {});
            loads.flush(); // nothing more to read of its page
        });
    }
    Outcome<QString> LocationName() const override { return u"Page"_s; }
    Outcome<QString> LocationURL() const override { return QString(); }
};
} // namespace

class TestHeadlessRun : public QObject {
    Q_OBJECT
private slots:
    void teardown();
};

// Once the run has ended, each user's browser goes while its session and the results still
// hear it: every load that closed, up to the browser's end, has its line. And the view that
// showed its page (deleted later, as the program's views are) is gone before the run returns,
// not left for an event loop that has ended.
void TestHeadlessRun::teardown() {
    QTemporaryDir folder;
    HeadlessOptions options;
    options.plan = {u"http://127.0.0.1/"_s};
    options.loads = 2;
    options.users = 2;
    options.quiet = true;
    options.results = folder.filePath(u"r.csv"_s);
    int closes = 0;
    QList<QPointer<QObject>> views;
    const BrowserFactory browsers = [&](int, QObject* parent) {
        auto* browser = new InstantBrowser(closes, parent);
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
    QFile results(options.results);
    QVERIFY(results.open(QIODevice::ReadOnly));
    const qsizetype lines = results.readAll().count('\n') - 1; // below the header
    QVERIFY(closes >= 2);
    QCOMPARE(lines, closes);
}

QTEST_MAIN(TestHeadlessRun)
#include "tst_headlessrun.moc"
