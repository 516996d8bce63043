#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <variant>

// A journey: a recording made by Chrome DevTools Recorder, the JSON user flow that
// @puppeteer/replay publishes (`title`, `timeout`, `selectorAttribute`, `steps`), read and
// checked as a whole before anything runs, so that a run never stops at a step it cannot do.
namespace journey {

enum class StepType {
    setViewport,
    navigate,
    click,
    doubleClick,
    hover,
    change,
    keyDown,
    keyUp,
    scroll,
    waitForElement,
    waitForExpression,
    close
};
// The name a recording gives the type: "click".
QString stepTypeName(StepType type);

// One alternative of a step's selectors: a path of parts, each part searched within the shadow
// root of the element the part before found ("aria/Name", "text/..", "xpath/..", "pierce/..",
// or CSS).
using SelectorPath = QStringList;

struct NavigationAssert {
    QString url;   // empty: not asserted
    QString title; // empty: not asserted
};

struct Step {
    int number = 0; // from 1, its place in `steps`
    StepType type{};
    QString typeName;              // as the file names it: "click"
    std::optional<int> timeoutMs;  // the step's own
    QString target;                // "main" when absent
    QList<int> frame;              // frame index path, empty for the main frame
    QList<SelectorPath> selectors; // alternatives in order; a plain string is a path of one part
    std::optional<double> offsetX, offsetY; // click, doubleClick, hover (hover may lack them)
    QString button;     // "primary" (default), "auxiliary", "secondary", "back", "forward"
    QString deviceType; // "mouse", "pen", "touch" or empty
    std::optional<double> duration; // click: ms between press and release, when given
    QString url;                    // navigate
    QString value;                  // change (SECRET: never put into labels or messages)
    QString key; // keyDown / keyUp: a key name as the format has them ("Enter", "a", "Shift")
    std::optional<double> x, y; // scroll (page or element)
    // setViewport
    int width = 0, height = 0;
    double deviceScaleFactor = 1;
    bool isMobile = false, hasTouch = false, isLandscape = false;
    // waitForElement
    QString op = QStringLiteral(">="); // one of == >= <= > <  ("operator" in the file)
    int count = 1;
    std::optional<bool> visible;
    QVariantMap properties;                     // as in the file
    QVariantMap attributes;                     // as in the file (values are strings)
    QString expression;                         // waitForExpression
    std::optional<NavigationAssert> navigation; // the first assertedEvents entry of type navigation
    // What a person reads of the step, never a typed value: "click aria/Sign in" (the type and
    // its first selector's parts joined by " >> "), "navigate http://x/login", "change
    // #password", "keyDown Enter", "waitForExpression", "setViewport 1280x720", "scroll",
    // "close".
    QString label() const;
};

struct Recording {
    QString title;
    int timeoutMs = 5000; // the recording's own `timeout`, else 5000
    QString selectorAttribute;
    QList<Step> steps;
    int timeoutOf(const Step& step) const; // the step's own, else the recording's
    // Every {{name}} placeholder that occurs in any string of any step (sorted, without braces,
    // trimmed of spaces inside the braces).
    QStringList placeholders() const;
};

// The largest recording file read.
constexpr qint64 maxRecordingBytes = qint64(16) << 20;
// A timeout, the recording's or a step's, in ms.
constexpr int minTimeoutMs = 1;
constexpr int maxTimeoutMs = 600000;

// Whether `count` elements satisfy a waitForElement's operator ("==", ">=", "<=", ">", "<")
// against `wanted`; an operator that is none of these never is.
bool satisfies(int count, const QString& op, int wanted);
bool isOperator(const QString& op);

// Reads a recording. The answer on failure is one line, naming the step by number and type
// where a step is at fault: "not a recording: <why>", "recording timeout ...", "step 3 (click):
// no selectors", "step 2 (customStep): VanTrel cannot run this step", "step 7 (frobnicate):
// unknown step type". A change step's value is never part of it.
std::variant<Recording, QString> readRecording(const QByteArray& json);

// The recording with every {{name}} in every string of every step (selectors, url, value, key,
// expression, properties/attributes values, assertedEvents url/title) replaced by row[name];
// names not in row stay as they are. Replaced text is not searched again.
Recording withRow(const Recording& recording, const QHash<QString, QString>& row);

} // namespace journey
