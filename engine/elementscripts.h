#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The scripts that find a journey step's element in a page, and the reading of their answers.
// A step names its element by alternatives tried in turn, the first that matches winning; each
// alternative is a path of parts, each part searched within the shadow root of the element the
// part before it found. A part is CSS, `aria/Name` or `aria/Name[role="R"]`, `text/Words`,
// `xpath/EXPR` or `pierce/CSS`. A frame is an index path through same-origin frames
// (window.frames[i] at each step), empty for the top page.
//
// Every script but expression() runs in the program's own JavaScript world
// (QWebEngineScript::ApplicationWorld); expression() runs in the page's main world. What a
// script is given (selectors, values) goes into it as JSON, never as code.
namespace elementscripts {

using SelectorPath = QStringList;

// Finds the element: the first element the first matching alternative matches. When `scroll`,
// scrolls it into view (centred) before measuring. The answer: null when no alternative
// matches, {error: "..."} when none matches and a selector could not be used (not a valid
// selector, a frame of another origin), else {alternative, x, y, width, height (the border box
// in CSS pixels of the top page's viewport), visible (a box that is not empty, not
// visibility:hidden, not display:none and in the viewport of the top page and of each frame on
// the way), tag (lower case), type (the `type` of an input, button, select or textarea, else
// ""), editable (a text input or textarea that is neither disabled nor read-only, or
// contenteditable), select (a <select>)}.
QString find(const QList<SelectorPath>& selectors, const QList<int>& frame, bool scroll);

struct Element {
    int alternative = -1;
    QRectF box;
    bool visible = false;
    QString tag;
    QString type;
    bool editable = false;
    bool select = false;
};
// The element in an answer to find(): none for null, an error, or an answer that is not one (a
// missing or non-finite number, a negative size).
std::optional<Element> elementOf(const QVariant& answer);

// Why an answer to find() or count() found nothing: the reason where a selector could not be
// used or a frame could not be entered, else empty (nothing matched, or something did).
QString errorOf(const QVariant& answer);

// For waitForElement: counts the elements the first alternative that matches anything matches
// (all of them). `visible`: only those shown (a box that is not empty, not visibility:hidden,
// not display:none; where in the page they are does not matter) or only those not shown.
// `properties`: only those whose JavaScript properties equal these (nested objects compared
// key by key); `attributes`: only those whose getAttribute(name) equals the value. The answer:
// {count: N}, with `error` as in find() when nothing matched because of it.
QString count(const QList<SelectorPath>& selectors, const QList<int>& frame,
              std::optional<bool> visible, const QVariantMap& properties,
              const QVariantMap& attributes);
std::optional<int> countOf(const QVariant& answer);

// Whether `count` satisfies operator op ("==", ">=", "<=", ">", "<") against `wanted`; an
// operator that is none of these is never satisfied (see isOperator).
bool satisfies(int count, const QString& op, int wanted);
bool isOperator(const QString& op);

// For change: prepares the element for typing: focuses it and selects all its content (an
// input or textarea: select(); contenteditable: a range over its contents). A <select> is set
// instead, to the option whose value (or, failing that, text) equals `value`, and hears input
// and change events (bubbling). The answer: "type" (ready to type), "selected" (a select was
// set), "no option" (the select has no such option) or "none" (no element).
QString prepareChange(const QList<SelectorPath>& selectors, const QList<int>& frame,
                      const QString& value);

// For scroll: scrolls the element (when selectors are given) or the frame's window to x, y;
// a coordinate not given stays as it is. The answer: true when done, false when the element or
// frame is not there.
QString scroll(const QList<SelectorPath>& selectors, const QList<int>& frame,
               std::optional<double> x, std::optional<double> y);

// waitForExpression, for the page's main world: evaluates the expression (it may give a
// promise) and stores its truthiness for expressionResult(id), which answers true, false or
// null (not settled yet). An expression that throws, rejects or does not compile is false
// (a page whose Content-Security-Policy forbids eval cannot compile one).
QString expression(quint64 id, const QString& expr);
QString expressionResult(quint64 id);
std::optional<bool> expressionOf(const QVariant& answer);

} // namespace elementscripts
