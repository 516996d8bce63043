// The reference for the benchmarks: the least program that does VanTrel's work on the same
// engine. One window with a web view; given an address it loads it, again every --interval
// milliseconds when --loads asks for more than one. It runs until it is told to end.
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <unistd.h>

int main(int argc, char* argv[]) {
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("address"), QStringLiteral("page to load"));
    const QCommandLineOption loads(QStringLiteral("loads"), QStringLiteral("loads"),
                                   QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption interval(QStringLiteral("interval"), QStringLiteral("ms"),
                                      QStringLiteral("ms"), QStringLiteral("1000"));
    parser.addOptions({loads, interval});
    parser.process(application);

    // A window of its own around the view: a top-level view would take the page's title.
    QWidget window;
    window.setWindowTitle(QStringLiteral("VanTrel reference"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWebEngineView view;
    layout->addWidget(&view);
    window.resize(640, 480);
    window.show();

    const QStringList arguments = parser.positionalArguments();
    int remaining = parser.value(loads).toInt();
    QTimer again;
    if (!arguments.isEmpty() && remaining > 0) {
        const QUrl address = QUrl::fromUserInput(arguments.first());
        QObject::connect(&again, &QTimer::timeout, &view, [&view, &again, &remaining, address] {
            view.load(address);
            if (--remaining <= 0) {
                again.stop();
            }
        });
        view.load(address);
        if (--remaining > 0) {
            again.start(parser.value(interval).toInt());
        }
    }
    return QApplication::exec();
}
