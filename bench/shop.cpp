// bench_shop: the journeys' shop (tests/support/shopfixture.h) on a port of its own, for
// bench/journeys.py. Users user1..userN, each with the password passwordFor() gives.
//   bench_shop --port PORT [--users N] [--stats FILE]
//       serves until SIGTERM or SIGINT, then writes what it saw as JSON to FILE (default
//       standard output): requests by "METHOD /path?query", sign-ins accepted and refused by
//       user, each session's user and cart, and every request with its user in order
//   bench_shop --write-data FILE --port PORT [--users N]
//       writes the data file of those users (base,user,password) and ends
// Says "listening http://127.0.0.1:PORT" on standard output once it serves.
#include "shopfixture.h"
#include "terminationsignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// For example, user 7 gets "pw-7-lamp". Both the --write-data file and the users given to the shop
// come from this, so the two always agree.
QString passwordFor(int user) {
    return u"pw-%1-lamp"_s.arg(user);
}

// Always the loopback address. The port has already been checked to lie in 1..65535 before this is
// called.
QString baseFor(quint16 port) {
    return u"http://127.0.0.1:%1"_s.arg(port);
}

// The file is truncated and then written. A short write or a failed flush also counts as failure,
// and reason then takes the file's error string.
bool writeFile(const QString& path, const QByteArray& bytes, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

// Counts identical request strings: three requests of "GET /cart" give "GET /cart": 3.
QByteArray stats(const ShopFixture& shop) {
    QMap<QString, int> requests;
    for (const QString& request : shop.requests()) {
        ++requests[request];
    }
    QJsonObject counts;
    for (auto it = requests.cbegin(); it != requests.cend(); ++it) {
        counts.insert(it.key(), it.value());
    }
    // For each user, first counts accepted sign-ins and second counts refused ones. A user who was
    // only refused shows accepted 0.
    QMap<QString, QPair<int, int>> signIns; // user: accepted, refused
    for (const ShopFixture::SignIn& signIn : shop.signIns()) {
        auto& pair = signIns[signIn.user];
        ++(signIn.accepted ? pair.first : pair.second);
    }
    QJsonObject bySignIn;
    for (auto it = signIns.cbegin(); it != signIns.cend(); ++it) {
        bySignIn.insert(it.key(),
                        QJsonObject{{u"accepted"_s, it->first}, {u"refused"_s, it->second}});
    }
    QJsonArray carts;
    for (const ShopFixture::Cart& cart : shop.carts()) {
        carts.append(QJsonObject{{u"user"_s, cart.user},
                                 {u"items"_s, QJsonArray::fromStringList(cart.items)}});
    }
    QJsonArray log;
    // Each request is paired with the user at the same index of requestUsers. value(i) gives an
    // empty string where that list is shorter.
    for (qsizetype i = 0; i < shop.requests().size(); ++i) {
        log.append(QJsonArray{shop.requestUsers().value(i), shop.requests()[i]});
    }
    // Compact, so the whole report is one line; the caller adds the closing newline.
    return QJsonDocument(QJsonObject{{u"requests"_s, counts},
                                     {u"sign_ins"_s, bySignIn},
                                     {u"carts"_s, carts},
                                     {u"log"_s, log}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char** argv) {
    TerminationSignals::catchEarly();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{u"port"_s, u"The port on 127.0.0.1."_s, u"PORT"_s},
                       {u"users"_s, u"How many users (default 100)."_s, u"N"_s, u"100"_s},
                       {u"stats"_s, u"Where the figures go at the end."_s, u"FILE"_s},
                       {u"write-data"_s, u"Write the users' data file and end."_s, u"FILE"_s}});
    parser.process(app);
    bool portOk = false;
    const uint port = parser.value(u"port"_s).toUInt(&portOk);
    bool usersOk = false;
    const int users = parser.value(u"users"_s).toInt(&usersOk);
    // --port has no default, so when it is absent the value is empty, toUInt fails and the program
    // exits with 2.
    if (!portOk || port == 0 || port > 65535) {
        std::fprintf(stderr, "bench_shop: --port needs a port from 1 to 65535\n");
        return 2;
    }
    // --users defaults to 100 when it is not given.
    if (!usersOk || users < 1 || users > 10000) {
        std::fprintf(stderr, "bench_shop: --users needs a number from 1 to 10000\n");
        return 2;
    }
    const QString base = baseFor(static_cast<quint16>(port));
    if (parser.isSet(u"write-data"_s)) {
        QByteArray csv = "base,user,password\r\n";
        for (int i = 1; i <= users; ++i) {
            csv += base.toUtf8() + ",user" + QByteArray::number(i) + ',' + passwordFor(i).toUtf8() +
                   "\r\n";
        }
        QString reason;
        if (!writeFile(parser.value(u"write-data"_s), csv, &reason)) {
            std::fprintf(stderr, "bench_shop: cannot write %s: %s\n",
                         qPrintable(parser.value(u"write-data"_s)), qPrintable(reason));
            return 2;
        }
        return 0;
    }

    // Exits with 2 when the port cannot be bound.
    ShopFixture shop(nullptr, static_cast<quint16>(port));
    if (!shop.listening()) {
        std::fprintf(stderr, "bench_shop: cannot listen on %s\n", qPrintable(base));
        return 2;
    }
    // The names user1..userN match the rows that --write-data writes for the same --users.
    for (int i = 1; i <= users; ++i) {
        shop.users.insert(u"user%1"_s.arg(i), passwordFor(i));
    }
    // Stays 0 unless the stats file cannot be written at the end, which makes it 5.
    int code = 0;
    TerminationSignals stop;
    // On SIGTERM or SIGINT the figures are gathered once, written to --stats or to standard
    // output, and then the loop quits so main returns code.
    QObject::connect(&stop, &TerminationSignals::received, &app, [&] {
        const QByteArray json = stats(shop) + '\n';
        QString reason;
        if (!parser.isSet(u"stats"_s)) {
            std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout);
        } else if (!writeFile(parser.value(u"stats"_s), json, &reason)) {
            std::fprintf(stderr, "bench_shop: cannot write %s: %s\n",
                         qPrintable(parser.value(u"stats"_s)), qPrintable(reason));
            code = 5;
        }
        app.quit();
    });
    // Printed and flushed only after the port is bound and the stop handler connected, so a script
    // waiting for this line can start sending requests.
    std::printf("listening %s\n", qPrintable(base));
    std::fflush(stdout);
    app.exec();
    return code;
}
