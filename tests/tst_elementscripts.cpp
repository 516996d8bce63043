// The reading of what the element scripts answer, the counting operators, and what the scripts
// are given reaching them as data, without the engine.
#include "elementscripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <limits>

using namespace Qt::StringLiterals;
using elementscripts::SelectorPath;

// None of the slots runs a script engine; they only check the text the builders make and the way
// answers are read, which is why the main at the end needs no application object.
class TestElementScripts : public QObject {
    Q_OBJECT
private slots:
    void elementOf_data();
    void elementOf();
    void countOf_data();
    void countOf();
    void satisfies_data();
    void satisfies();
    void expressionOf_data();
    void expressionOf();
    void valuesReachScriptsAsData_data();
    void valuesReachScriptsAsData();
};

namespace {
// NaN and infinity check that the readers turn down numbers that are not finite, and not only ones
// of the wrong type.
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// What find() answers for a text box at 10.5, 20 of 30 x 40, found by the second alternative.
QVariantMap found() {
    // The numbers are doubles, the way numbers come from a script's JSON answer; elementOf_data
    // checks plain integers separately.
    return {{u"alternative"_s, 1.0}, {u"x"_s, 10.5},         {u"y"_s, 20.0},
            {u"width"_s, 30.0},      {u"height"_s, 40.0},    {u"visible"_s, true},
            {u"tag"_s, u"input"_s},  {u"type"_s, u"text"_s}, {u"editable"_s, true},
            {u"select"_s, false}};
}

// An invalid QVariant removes the key, so with(found(), name, {}) gives an answer that lacks that
// field.
QVariantMap with(QVariantMap answer, const QString& name, const QVariant& value) {
    if (value.isValid()) {
        answer.insert(name, value);
    } else {
        answer.remove(name);
    }
    return answer;
}

// Turns an Element into a single line, so each row can give the element it expects as one string;
// an empty optional reads "none".
QString shown(const std::optional<elementscripts::Element>& e) {
    if (!e) {
        return u"none"_s;
    }
    // The five texts are filled into %6 to %10 by a single multi-argument arg(), so text put in
    // there is not searched for placeholders again.
    return u"%1 %2,%3 %4x%5 %6 %7 %8 %9 %10"_s.arg(e->alternative)
        .arg(e->box.x())
        .arg(e->box.y())
        .arg(e->box.width())
        .arg(e->box.height())
        .arg(e->visible ? u"visible"_s : u"hidden"_s, e->tag, e->type,
             e->editable ? u"editable"_s : u"-"_s, e->select ? u"select"_s : u"-"_s);
}

// The line of the script that holds its input: the last but one.
QJsonObject inputOf(const QString& script) {
    // A script with fewer than two lines, or whose last but one line is not a JSON object, gives
    // an empty object, so the comparisons fail rather than crash.
    const QStringList lines = script.split(u'\n');
    if (lines.size() < 2) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(lines[lines.size() - 2].toUtf8(), &error);
    return error.error == QJsonParseError::NoError ? document.object() : QJsonObject{};
}
} // namespace

void TestElementScripts::elementOf_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("error");
    // The fractional x of 10.5 is kept, and the alternative 1.0 reads as 1.
    QTest::newRow("an element") << QVariant(found())
                                << u"1 10.5,20 30x40 visible input text "
                                   u"editable -"_s
                                << QString();
    QTest::newRow("a select out of sight")
        << QVariant(with(with(with(with(found(), u"tag"_s, u"select"_s), u"select"_s, true),
                              u"visible"_s, false),
                         u"editable"_s, false))
        << u"1 10.5,20 30x40 hidden select text - select"_s << QString();
    // Integers are read as numbers as well: x 3 and alternative 0 give an element.
    QTest::newRow("whole numbers as integers")
        << QVariant(with(with(found(), u"x"_s, 3), u"alternative"_s, 0))
        << u"0 3,20 30x40 visible input text editable -"_s << QString();
    // A width of 0 still gives an element; only a negative size, below, is turned down.
    QTest::newRow("an empty box") << QVariant(with(found(), u"width"_s, 0.0))
                                  << u"1 10.5,20 0x40 visible input text editable -"_s << QString();
    // Null means nothing matched, with no error.
    QTest::newRow("null: nothing matched") << QVariant() << u"none"_s << QString();
    // Only errorOf reads the error text; elementOf gives none for the same answer.
    QTest::newRow("an error") << QVariant(QVariantMap{{u"error"_s, u"selector 1: bad"_s}})
                              << u"none"_s << u"selector 1: bad"_s;
    // Any field that is missing or badly formed turns down the whole answer, rather than being
    // given a default.
    QTest::newRow("y missing") << QVariant(with(found(), u"y"_s, {})) << u"none"_s << QString();
    QTest::newRow("x not a number")
        << QVariant(with(found(), u"x"_s, u"10"_s)) << u"none"_s << QString();
    QTest::newRow("width NaN") << QVariant(with(found(), u"width"_s, notANumber)) << u"none"_s
                               << QString();
    QTest::newRow("height infinite")
        << QVariant(with(found(), u"height"_s, infinity)) << u"none"_s << QString();
    QTest::newRow("a negative size")
        << QVariant(with(found(), u"height"_s, -1.0)) << u"none"_s << QString();
    QTest::newRow("no alternative")
        << QVariant(with(found(), u"alternative"_s, {})) << u"none"_s << QString();
    QTest::newRow("a fractional alternative")
        << QVariant(with(found(), u"alternative"_s, 0.5)) << u"none"_s << QString();
    // Only a map is read, so a list holding the right numbers gives none, and so does a bare true.
    QTest::newRow("a list, not an object")
        << QVariant(QVariantList{1, 10.5, 20, 30, 40}) << u"none"_s << QString();
    QTest::newRow("true") << QVariant(true) << u"none"_s << QString();
}

void TestElementScripts::elementOf() {
    QFETCH(QVariant, answer);
    QFETCH(QString, element);
    QFETCH(QString, error);
    QCOMPARE(shown(elementscripts::elementOf(answer)), element);
    QCOMPARE(elementscripts::errorOf(answer), error);
}

void TestElementScripts::countOf_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<int>("count"); // -1: none
    // A count that arrives as the double 3.0 reads as 3.
    QTest::newRow("three") << QVariant(QVariantMap{{u"count"_s, 3.0}}) << 3;
    QTest::newRow("none found") << QVariant(QVariantMap{{u"count"_s, 0}}) << 0;
    // An error next to a count of 0 does not cancel the count.
    QTest::newRow("none found, with its reason")
        << QVariant(QVariantMap{{u"count"_s, 0}, {u"error"_s, u"selector 1: bad"_s}}) << 0;
    QTest::newRow("null") << QVariant() << -1;
    QTest::newRow("no count") << QVariant(QVariantMap{{u"n"_s, 3}}) << -1;
    QTest::newRow("a text") << QVariant(QVariantMap{{u"count"_s, u"3"_s}}) << -1;
    // A count that is negative, fractional, NaN or beyond an int's range, like 1e12, gives none
    // rather than a clamped or truncated number.
    QTest::newRow("negative") << QVariant(QVariantMap{{u"count"_s, -1.0}}) << -1;
    QTest::newRow("fractional") << QVariant(QVariantMap{{u"count"_s, 2.5}}) << -1;
    QTest::newRow("NaN") << QVariant(QVariantMap{{u"count"_s, notANumber}}) << -1;
    QTest::newRow("beyond an int") << QVariant(QVariantMap{{u"count"_s, 1e12}}) << -1;
    QTest::newRow("a bare number") << QVariant(3) << -1;
}

void TestElementScripts::countOf() {
    QFETCH(QVariant, answer);
    QFETCH(int, count);
    const auto read = elementscripts::countOf(answer);
    // value_or(-1) turns an empty optional into -1, so every row can give its expectation as an
    // int.
    QCOMPARE(read.value_or(-1), count);
}

void TestElementScripts::satisfies_data() {
    QTest::addColumn<QString>("op");
    // Whether 2, 3 and 4 satisfy the operator against 3.
    QTest::addColumn<QString>("twoThreeFour");
    // Each string gives the results for 2, 3 and 4, in that order: for ">=" the result "-yy" means
    // 2 fails and 3 and 4 pass.
    QTest::newRow("==") << u"=="_s << u"-y-"_s;
    QTest::newRow(">=") << u">="_s << u"-yy"_s;
    QTest::newRow("<=") << u"<="_s << u"yy-"_s;
    QTest::newRow(">") << u">"_s << u"--y"_s;
    QTest::newRow("<") << u"<"_s << u"y--"_s;
    // The operator is matched exactly: "=", empty text and " == " with spaces are never satisfied.
    QTest::newRow("unknown: never") << u"="_s << u"---"_s;
    QTest::newRow("empty: never") << QString() << u"---"_s;
    QTest::newRow("spaced: never") << u" == "_s << u"---"_s;
}

void TestElementScripts::satisfies() {
    QFETCH(QString, op);
    QFETCH(QString, twoThreeFour);
    QString got;
    for (int count = 2; count <= 4; ++count) {
        got += elementscripts::satisfies(count, op, 3) ? u'y' : u'-';
    }
    QCOMPARE(got, twoThreeFour);
    // isOperator is true exactly when at least one of the three counts satisfies the operator.
    QCOMPARE(elementscripts::isOperator(op), twoThreeFour != u"---"_s);
}

void TestElementScripts::expressionOf_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<QString>("settled");
    QTest::newRow("true") << QVariant(true) << u"true"_s;
    QTest::newRow("false") << QVariant(false) << u"false"_s;
    // Only a real bool settles the answer; null, the number 1 and the text "true" all read as not
    // settled.
    QTest::newRow("null: not settled yet") << QVariant() << u"-"_s;
    QTest::newRow("a number is no answer") << QVariant(1) << u"-"_s;
    QTest::newRow("a text is no answer") << QVariant(u"true"_s) << u"-"_s;
}

void TestElementScripts::expressionOf() {
    QFETCH(QVariant, answer);
    QFETCH(QString, settled);
    const auto read = elementscripts::expressionOf(answer);
    // The result is flattened three ways: "true", "false", or "-" when not settled.
    QCOMPARE(read ? (*read ? u"true"_s : u"false"_s) : u"-"_s, settled);
}

void TestElementScripts::valuesReachScriptsAsData_data() {
    QTest::addColumn<QString>("text");
    // Each row holds text that would break out of a quoted string, a script tag, a line or the
    // code around it if it were pasted in raw.
    QTest::newRow("quotes") << uR"(a[title="x"], b[title='y'] `z`)"_s;
    QTest::newRow("backslashes") << uR"(#a\:b \\ \" \n)"_s;
    QTest::newRow("a script's end") << u"</script><script>alert(1)</script>"_s;
    QTest::newRow("line separators") << u"aria/A\u2028B\u2029C\nD\r"_s;
    QTest::newRow("code") << u"'); })(); throw 1; //"_s;
}

// Whatever a selector or value holds, the script carries it as JSON on a line of its own that
// reads back to the same text, and no raw line separator (once a line end for JavaScript) is
// left in the script.
void TestElementScripts::valuesReachScriptsAsData() {
    QFETCH(QString, text);
    // The text goes in as the second part of a two-part selector path that starts with #host.
    const QList<SelectorPath> selectors = {{u"#first"_s}, {u"#host"_s, text}};
    const QJsonArray wanted = {QJsonArray{u"#first"_s}, QJsonArray{u"#host"_s, text}};
    const QList<int> frame = {0, 2};
    // Each of the four builders must embed the same selectors and frame, whatever else it is
    // given.
    const QStringList scripts = {
        elementscripts::find(selectors, frame, true),
        elementscripts::count(selectors, frame, true, {{text, text}}, {{text, text}}),
        elementscripts::prepareChange(selectors, frame, text),
        elementscripts::scroll(selectors, frame, 1, std::nullopt)};
    for (const QString& script : scripts) {
        const QJsonObject input = inputOf(script);
        QCOMPARE(input.value(u"selectors"_s).toArray(), wanted);
        QCOMPARE(input.value(u"frame"_s).toArray(), (QJsonArray{0, 2}));
        // The check covers the whole script, not only its input line.
        QVERIFY(!script.contains(QChar(0x2028)) && !script.contains(QChar(0x2029)));
    }
    QCOMPARE(inputOf(scripts[0]).value(u"scroll"_s), QJsonValue(true));
    const QJsonObject counted = inputOf(scripts[1]);
    QCOMPARE(counted.value(u"properties"_s).toObject().value(text), QJsonValue(text));
    QCOMPARE(counted.value(u"attributes"_s).toObject().value(text), QJsonValue(text));
    QCOMPARE(counted.value(u"visible"_s), QJsonValue(true));
    QCOMPARE(inputOf(scripts[2]).value(u"value"_s), QJsonValue(text));
    QCOMPARE(inputOf(scripts[3]).value(u"x"_s), QJsonValue(1));
    // Passing std::nullopt for y gives a JSON null, not a missing key or a 0.
    QCOMPARE(inputOf(scripts[3]).value(u"y"_s), QJsonValue(QJsonValue::Null));
    // A visible of std::nullopt also gives null, unlike the true passed in the call above.
    QVERIFY(inputOf(elementscripts::count(selectors, frame, std::nullopt, {}, {}))
                .value(u"visible"_s)
                .isNull());

    // The expression is code, but compiled apart: its text goes in as a JSON string.
    QString encoded =
        QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    encoded.replace(QChar(0x2028), u"\\u2028"_s).replace(QChar(0x2029), u"\\u2029"_s);
    encoded = encoded.mid(1, encoded.size() - 2);
    const QString expression = elementscripts::expression(7, text);
    // The expression must contain "source = " followed by exactly that literal and a semicolon; if
    // the check fails, the whole expression is printed.
    QVERIFY2(expression.contains(u"source = "_s + encoded + u";"_s), qPrintable(expression));
    QVERIFY(!expression.contains(QChar(0x2028)) && !expression.contains(QChar(0x2029)));
}

// Runs without an application object, because every call tested here only works on text and
// variants.
QTEST_APPLESS_MAIN(TestElementScripts)
#include "tst_elementscripts.moc"
