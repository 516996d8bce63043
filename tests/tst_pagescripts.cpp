// The reading of what the page's figures script answers, keyed by name, without the engine.
#include "pagescripts.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Data-driven: QtTest runs figuresOf once for each row that figuresOf_data adds, and fetches the
// answer and the expected line by column name.
class TestPageScripts : public QObject {
    Q_OBJECT
private slots:
    void figuresOf_data();
    void figuresOf();
};

namespace {
// What a document that loaded, painted and fetched two resources answers.
QVariantMap wholeAnswer() {
    return {{u"timeOrigin"_s, 1700000000123.5},
            {u"ttfb"_s, 12.5},
            {u"dom"_s, 40.0},
            {u"load"_s, 55.25},
            {u"bytes"_s, 2048},
            {u"fcp"_s, 60.0},
            {u"lcp"_s, 675.0},
            {u"cls"_s, 0.051},
            {u"resources"_s, 2},
            {u"failed"_s, 1},
            {u"resourceBytes"_s, 512}};
}

// Takes the answer by value, so each row edits its own copy of wholeAnswer. An invalid QVariant,
// which `{}` builds, removes the name instead of setting it, and that is how rows leave a figure
// out entirely.
QVariantMap with(QVariantMap answer, const QString& name, const QVariant& value) {
    if (value.isValid()) {
        answer.insert(name, value);
    } else {
        answer.remove(name);
    }
    return answer;
}

// The figures as one line of text, "-" for a figure that is none.
template <typename T> QString shown(const std::optional<T>& value) {
    // Fifteen significant digits keep the time origin whole: 1700000000123.5 has 14 digits and
    // prints as written, where QString::number's default of six would round it into exponent form.
    return value ? QString::number(*value, 'g', 15) : u"-"_s;
}
QString shown(const LoadTracker::Figures& f) {
    return QStringList{shown(f.timeOrigin),      shown(f.ttfbMs),       shown(f.domMs),
                       shown(f.loadMs),          shown(f.bytes),        shown(f.fcpMs),
                       shown(f.lcpMs),           shown(f.cls),          shown(f.resources),
                       shown(f.failedResources), shown(f.resourceBytes)}
        .join(u' ');
}
} // namespace

void TestPageScripts::figuresOf_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("figures");
    // Eleven dashes, one per figure: the answer is refused as a whole.
    const QString none = u"- - - - - - - - - - -"_s;
    QTest::newRow("every figure, by its name")
        << QVariant(wholeAnswer()) << u"1700000000123.5 12.5 40 55.25 2048 60 675 0.051 2 1 512"_s;
    QTest::newRow("no Navigation Timing (null)") << QVariant() << none;
    // A ttfb of 0 voids every figure, not just ttfb, unlike the load of 0 further down, which is
    // kept as 0.
    QTest::newRow("the server has not answered yet")
        << QVariant(with(wholeAnswer(), u"ttfb"_s, 0)) << none;
    QTest::newRow("no time origin") << QVariant(with(wholeAnswer(), u"timeOrigin"_s, {})) << none;
    // Here -1 empties only the figure it is given to; the timing and resource figures around it
    // stay.
    QTest::newRow("not measured (-1): none, the rest kept")
        << QVariant(with(with(wholeAnswer(), u"fcp"_s, -1), u"lcp"_s, -1))
        << u"1700000000123.5 12.5 40 55.25 2048 - - 0.051 2 1 512"_s;
    QTest::newRow("the observer's figures missing")
        << QVariant(with(
               with(with(with(with(wholeAnswer(), u"lcp"_s, {}), u"cls"_s, {}), u"resources"_s, {}),
                    u"failed"_s, {}),
               u"resourceBytes"_s, {}))
        << u"1700000000123.5 12.5 40 55.25 2048 60 - - - - -"_s;
    // A string where a number belongs empties that one figure alone.
    QTest::newRow("a figure that is no number")
        << QVariant(with(wholeAnswer(), u"cls"_s, u"lots"_s))
        << u"1700000000123.5 12.5 40 55.25 2048 60 675 - 2 1 512"_s;
    QTest::newRow("the load event not ended yet: 0")
        << QVariant(with(wholeAnswer(), u"load"_s, 0))
        << u"1700000000123.5 12.5 40 0 2048 60 675 0.051 2 1 512"_s;
    // Figures are taken by name from a map, so the same numbers in a list, in the same order, give
    // nothing.
    QTest::newRow("a list by position is no answer")
        << QVariant(QVariantList{1700000000123.5, 12.5, 40, 55.25, 2048, 60, 675, 0.051, 2, 1, 512})
        << none;
}

void TestPageScripts::figuresOf() {
    QFETCH(QVariant, answer);
    QFETCH(QString, figures);
    QCOMPARE(shown(pagescripts::figuresOf(answer)), figures);
}

QTEST_GUILESS_MAIN(TestPageScripts)
#include "tst_pagescripts.moc"
