/*
 * Builds JavaScript texts that find, count, prepare to change and scroll page elements, and that
 * run a boolean expression and read its answer back; it also turns the values those scripts return
 * into C++ results. Each builder puts a JSON input (selector alternatives, a frame path, its own
 * options) into script(), which wraps the shared library and one body in a function called with
 * that input. elementOf and errorOf read find's answer, countOf reads count's, and expressionOf
 * reads expressionResult's. expression stores its answer under an id, which expressionResult must
 * later be given.
 */
#include "elementscripts.h"

#include "recording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// What every script of the program's world shares: entering frames, the kinds of selector
// part, the element's box and whether it is shown. Each script is a function of one argument,
// `input`, the JSON its C++ side wrote.
const QString library = uR"js(
  const normal = s => String(s).replace(/\s+/g, ' ').trim();
  const unread = new Set(['script', 'style', 'template', 'noscript', 'head', 'title']);
  // The text of a node as a reader sees it: without scripts and styles, and without `skip`
  // (the control a label wraps).
  const textOf = (node, skip) => {
    let text = '';
    for (const child of node.childNodes) {
      if (child === skip) continue;
      if (child.nodeType === Node.TEXT_NODE) text += child.data;
      else if (child.nodeType === Node.ELEMENT_NODE && !unread.has(child.localName))
        text += textOf(child, skip);
    }
    return text;
  };
  // Every element under root in tree order, each open shadow root's right after its host.
  const deep = root => {
    const all = [];
    const walk = r => {
      for (const e of r.querySelectorAll('*')) {
        all.push(e);
        if (e.shadowRoot) walk(e.shadowRoot);
      }
    };
    walk(root);
    return all;
  };

  // The frame at `path` (window.frames[i] at each step): its window, where its viewport's
  // corner is in the top page's viewport, and the part of the top viewport it shows.
  const enter = path => {
    let win = window, dx = 0, dy = 0;
    let clip = {left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight};
    for (const index of path) {
      if (!(index >= 0 && index < win.frames.length)) return null;
      const child = win.frames[index];
      let element = null;
      try {
        child.document;
        element = child.frameElement;
      } catch (e) {
        throw new Error('frame ' + JSON.stringify(path) + ' is of another origin');
      }
      if (!element) throw new Error('frame ' + JSON.stringify(path) + ' is of another origin');
      const r = element.getBoundingClientRect();
      const style = win.getComputedStyle(element);
      dx += r.left + element.clientLeft + parseFloat(style.paddingLeft);
      dy += r.top + element.clientTop + parseFloat(style.paddingTop);
      const width = element.clientWidth - parseFloat(style.paddingLeft) -
                    parseFloat(style.paddingRight);
      const height = element.clientHeight - parseFloat(style.paddingTop) -
                     parseFloat(style.paddingBottom);
      clip = {left: Math.max(clip.left, dx), top: Math.max(clip.top, dy),
              right: Math.min(clip.right, dx + width), bottom: Math.min(clip.bottom, dy + height)};
      win = child;
    }
    return {win, dx, dy, clip};
  };

  const implicitRole = e => {
    switch (e.localName) {
    case 'button': return 'button';
    case 'a': case 'area': return e.hasAttribute('href') ? 'link' : '';
    case 'input':
      if (['button', 'submit', 'reset', 'image'].includes(e.type)) return 'button';
      if (e.type === 'checkbox' || e.type === 'radio') return e.type;
      if (['text', 'email', 'password', 'search', 'tel', 'url'].includes(e.type))
        return e.hasAttribute('list') ? 'combobox' : 'textbox';
      if (e.type === 'number') return 'spinbutton';
      if (e.type === 'range') return 'slider';
      return '';
    case 'textarea': return 'textbox';
    case 'select': return e.multiple || e.size > 1 ? 'listbox' : 'combobox';
    case 'option': return 'option';
    case 'h1': case 'h2': case 'h3': case 'h4': case 'h5': case 'h6': return 'heading';
    case 'img': return e.getAttribute('alt') === '' ? 'presentation' : 'img';
    case 'li': return 'listitem';
    case 'ul': case 'ol': return 'list';
    case 'td': return 'cell';
    case 'th': return 'columnheader';
    case 'tr': return 'row';
    case 'table': return 'table';
    case 'nav': return 'navigation';
    case 'main': return 'main';
    case 'dialog': return 'dialog';
    }
    return '';
  };
  const roleOf = e => (e.getAttribute('role') || '').trim().split(/\s+/)[0] || implicitRole(e);
  // The roles whose name is their text.
  const named = new Set(['button', 'link', 'heading', 'option', 'cell', 'gridcell',
                         'columnheader', 'rowheader', 'menuitem', 'menuitemcheckbox',
                         'menuitemradio', 'tab', 'treeitem', 'checkbox', 'radio', 'switch',
                         'tooltip']);
  // The accessible name, in the order browsers compute it: aria-labelledby, aria-label, the
  // labels, alt, a button's value, the text of roles named by it, title, placeholder.
  const nameOf = e => {
    const ids = (e.getAttribute('aria-labelledby') || '').trim();
    if (ids) {
      const root = e.getRootNode();
      const name = normal(ids.split(/\s+/).map(id => root.getElementById(id))
                             .filter(Boolean).map(l => textOf(l)).join(' '));
      if (name) return name;
    }
    const label = normal(e.getAttribute('aria-label') || '');
    if (label) return label;
    if (e.labels && e.labels.length) {
      const name = normal([...e.labels].map(l => textOf(l, e)).join(' '));
      if (name) return name;
    }
    if (e.localName === 'img' || e.localName === 'area' ||
        (e.localName === 'input' && e.type === 'image')) {
      const alt = normal(e.getAttribute('alt') || '');
      if (alt) return alt;
    }
    if (e.localName === 'input' && ['submit', 'button', 'reset'].includes(e.type)) {
      const value = normal(e.value);
      if (value) return value;
      if (e.type !== 'button') return e.type === 'submit' ? 'Submit' : 'Reset';
    }
    if (named.has(roleOf(e))) {
      const text = normal(textOf(e));
      if (text) return text;
    }
    return normal(e.getAttribute('title') || '') || normal(e.getAttribute('placeholder') || '');
  };
  // As the accessibility tree has it: an element that is not rendered, or hidden from it, is
  // no match.
  const rendered = e => e.getClientRects().length > 0 &&
      e.ownerDocument.defaultView.getComputedStyle(e).visibility === 'visible' &&
      !e.closest('[aria-hidden="true"]');
  const byAria = (root, query) => {
    let name = query, role = null;
    const found = /\[role=(?:"([^"]*)"|'([^']*)'|([^\]]*))\]$/.exec(query);
    if (found) {
      role = (found[1] ?? found[2] ?? found[3]).trim();
      name = query.slice(0, found.index);
    }
    name = normal(name);
    if (!name && !role) throw new Error('"aria/' + query + '" names neither a name nor a role');
    return deep(root).filter(e => (role === null || roleOf(e) === role) &&
                                  (!name || nameOf(e) === name) && rendered(e));
  };
  // The deepest elements whose text holds the words: an element whose text holds them and none
  // of whose children's does.
  const byText = (root, words) => {
    const wanted = normal(words);
    if (!wanted) throw new Error('"text/' + words + '" holds no text');
    const holds = e => !unread.has(e.localName) && normal(textOf(e)).includes(wanted);
    return deep(root).filter(e => holds(e) && ![...e.children].some(holds));
  };
  const byXpath = (root, expression) => {
    const found = (root.ownerDocument || root).evaluate(expression, root, null,
                                                        7 /* ORDERED_NODE_SNAPSHOT_TYPE */, null);
    const elements = [];
    for (let i = 0; i < found.snapshotLength; ++i) {
      const node = found.snapshotItem(i);
      if (node.nodeType === Node.ELEMENT_NODE) elements.push(node);
    }
    return elements;
  };
  const byPierce = (root, css) => {
    root.querySelector(css); // a selector that is not one throws here, even in an empty page
    return deep(root).filter(e => e.matches(css));
  };
  const matching = (root, part) => {
    if (typeof part !== 'string') throw new Error('a selector part is not text');
    if (part.startsWith('aria/')) return byAria(root, part.slice(5));
    if (part.startsWith('text/')) return byText(root, part.slice(5));
    if (part.startsWith('xpath/')) return byXpath(root, part.slice(6));
    if (part.startsWith('pierce/')) return byPierce(root, part.slice(7));
    return [...root.querySelectorAll(part)];
  };
  // Each part searched within the shadow root of the first element the part before found.
  const matchingPath = (root, path) => {
    for (let i = 0; i < path.length; ++i) {
      const found = matching(root, path[i]);
      if (i === path.length - 1) return found;
      if (!found.length || !found[0].shadowRoot) return [];
      root = found[0].shadowRoot;
    }
    return [];
  };
  // The elements of the first alternative that matches any: {alternative, all}; {} when none
  // does; {error} when none does and a selector or the frame could not be used.
  const locate = () => {
    let place;
    try {
      place = enter(input.frame);
    } catch (e) {
      return {error: e.message};
    }
    if (!place) return {};
    const errors = [];
    for (let i = 0; i < input.selectors.length; ++i) {
      try {
        const all = matchingPath(place.win.document, input.selectors[i]);
        if (all.length) return {alternative: i, all};
      } catch (e) {
        errors.push('selector ' + (i + 1) + ': ' + e.message);
      }
    }
    return errors.length ? {error: errors.join('; ')} : {};
  };
  const shown = e => {
    const r = e.getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0)) return false;
    const style = e.ownerDocument.defaultView.getComputedStyle(e);
    return style.visibility !== 'hidden' && style.visibility !== 'collapse' &&
           style.display !== 'none';
  };
)js"_s;

// Returns null when nothing matches, {error} when no alternative matched and one failed, and
// otherwise the first element's box in the top viewport (its frame's offset added). visible
// requires the element to be shown and to overlap the frame's clip. The frame is entered again
// after scrolling, because its offset may have moved. Textual means every input type except those
// listed, so "email" counts and "checkbox" does not.
const QString findScript = uR"js(
  const at = locate();
  if (at.error !== undefined) return {error: at.error};
  if (!at.all) return null;
  const e = at.all[0];
  if (input.scroll) {
    try {
      e.scrollIntoView({block: 'center', inline: 'center', behavior: 'instant'});
    } catch (x) { // an engine that knows no 'instant'
      e.scrollIntoView({block: 'center', inline: 'center'});
    }
  }
  const place = enter(input.frame); // again: scrolling may have moved the frame
  const r = e.getBoundingClientRect();
  const x = r.left + place.dx, y = r.top + place.dy;
  const clip = place.clip;
  const inView = x < clip.right && x + r.width > clip.left && y < clip.bottom &&
                 y + r.height > clip.top;
  const tag = e.localName;
  const textual = tag === 'textarea' ||
      (tag === 'input' && !['checkbox', 'radio', 'button', 'submit', 'reset', 'image', 'file',
                            'hidden', 'range', 'color'].includes(e.type));
  return {alternative: at.alternative, x, y, width: r.width, height: r.height,
          visible: shown(e) && inView, tag,
          type: ['input', 'button', 'select', 'textarea'].includes(tag) ? e.type : '',
          editable: (textual && !e.disabled && !e.readOnly) || e.isContentEditable,
          select: tag === 'select'};
)js"_s;

// Gives count 0, with the error when there is one, when no alternative matched. Otherwise it
// counts the first matching alternative's elements that pass all three filters: being shown equals
// input.visible unless that is null; each attribute equals the wanted value as text, so {"data-n":
// 3} matches data-n="3"; and the properties match through equal.
const QString countScript = uR"js(
  const at = locate();
  if (!at.all) return at.error !== undefined ? {count: 0, error: at.error} : {count: 0};
  // Nested objects are compared key by key, the element's value holding at least the keys
  // wanted; arrays have the length wanted.
  const equal = (wanted, actual) => {
    if (wanted === null || typeof wanted !== 'object') return wanted === actual;
    if (actual === null || (typeof actual !== 'object' && typeof actual !== 'function'))
      return false;
    if (Array.isArray(wanted) && actual.length !== wanted.length) return false;
    return Object.keys(wanted).every(k => {
      try {
        return equal(wanted[k], actual[k]);
      } catch (x) {
        return false;
      }
    });
  };
  const attributes = Object.entries(input.attributes);
  let count = 0;
  for (const e of at.all) {
    if (input.visible !== null && shown(e) !== input.visible) continue;
    if (!attributes.every(([name, value]) => e.getAttribute(name) === String(value))) continue;
    if (!equal(input.properties, e)) continue;
    ++count;
  }
  return {count};
)js"_s;

// Returns 'none' when nothing matches. A select takes the option whose value is input.value, or
// else the one whose normalised text matches, so " Red " finds an option reading "Red"; it then
// gets input and change events. Any other element is focused and its content selected, so typing
// that follows replaces it, and 'type' is returned.
const QString prepareChangeScript = uR"js(
  const at = locate();
  if (!at.all) return 'none';
  const e = at.all[0];
  if (e.localName === 'select') {
    const options = [...e.options];
    const option = options.find(o => o.value === input.value) ||
                   options.find(o => normal(o.text) === normal(input.value));
    if (!option) return 'no option';
    option.selected = true;
    e.dispatchEvent(new Event('input', {bubbles: true, composed: true}));
    e.dispatchEvent(new Event('change', {bubbles: true}));
    return 'selected';
  }
  e.focus();
  if ((e.localName === 'input' || e.localName === 'textarea') && typeof e.select === 'function') {
    e.select();
  } else if (e.isContentEditable) {
    const range = e.ownerDocument.createRange();
    range.selectNodeContents(e);
    const selection = e.ownerDocument.defaultView.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }
  return 'type';
)js"_s;

// With no selectors it scrolls the frame's own window; otherwise it scrolls the first matching
// element. A null x or y keeps that axis at its current offset. An unusable frame or no match
// returns false, and errors from entering the frame are not passed on.
const QString scrollScript = uR"js(
  const to = (target, left, top) => {
    try {
      target.scrollTo({left, top, behavior: 'instant'});
    } catch (x) { // an engine that knows no 'instant'
      target.scrollTo(left, top);
    }
  };
  if (!input.selectors.length) {
    let place;
    try {
      place = enter(input.frame);
    } catch (x) {
      return false;
    }
    if (!place) return false;
    const win = place.win;
    to(win, input.x ?? win.scrollX, input.y ?? win.scrollY);
    return true;
  }
  const at = locate();
  if (!at.all) return false;
  const e = at.all[0];
  to(e, input.x ?? e.scrollLeft, input.y ?? e.scrollTop);
  return true;
)js"_s;

// The store of the expressions' answers, in the page's main world.
const QString expressionStore = u"__vantrelExpr"_s;

// Compact JSON that is safe anywhere in a script: the line separators JavaScript once read as
// line ends are written as escapes, so the text stays on one line.
QString json(const QJsonValue& value) {
    // Arrays stay arrays, and any other value goes through toObject, which gives "{}" for anything
    // that is not an object; jsonValue wraps single values in an array for this reason.
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    QString text = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    text.replace(QChar(0x2028), u"\\u2028"_s).replace(QChar(0x2029), u"\\u2029"_s);
    return text;
}

// A JSON value of its own (a string, a number) as a script's text.
QString jsonValue(const QJsonValue& value) {
    // Wraps the value in a one-element array and strips the brackets: the text ab"c becomes
    // ["ab\"c"] and then "ab\"c", a quoted JavaScript literal.
    const QString array = json(QJsonArray{value});
    return array.mid(1, array.size() - 2);
}

// Each alternative is a path of selector parts searched one shadow root deeper at each step. frame
// lists window.frames indexes, one per depth, and is empty for the top page.
QJsonObject place(const QList<elementscripts::SelectorPath>& selectors, const QList<int>& frame) {
    QJsonArray alternatives;
    for (const elementscripts::SelectorPath& path : selectors) {
        alternatives.append(QJsonArray::fromStringList(path));
    }
    QJsonArray frames;
    for (const int index : frame) {
        frames.append(index);
    }
    return {{u"selectors"_s, alternatives}, {u"frame"_s, frames}};
}

// The script: the library and `body` in a function of `input`, given on the last line.
QString script(const QString& body, const QJsonObject& input) {
    // The library's helpers are constants inside the arrow function, so each run gets its own and
    // none are left on the page. The body's return is the function's, and input is its only
    // argument.
    return u"((input) => {\n"_s + library + body + u"\n})(\n"_s + json(input) + u"\n)"_s;
}

QJsonValue optional(std::optional<double> value) {
    return value && std::isfinite(*value) ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A number of the answer: none where it is missing, not a number or not finite.
std::optional<double> number(const QVariantMap& answer, const QString& name) {
    // Only numeric variant types count, so a numeric string such as "3" gives none and is not
    // converted.
    const QVariant value = answer.value(name);
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    const double n = value.toDouble();
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

// A whole number of the answer, not below zero.
std::optional<int> wholeNumber(const QVariantMap& answer, const QString& name) {
    const auto n = number(answer, name);
    // For example, 3.0 gives 3, while 2.5 or -1 give none; the upper bound keeps the cast within
    // int.
    if (!n || *n < 0 || *n > std::numeric_limits<int>::max() || std::floor(*n) != *n) {
        return std::nullopt;
    }
    return static_cast<int>(*n);
}
} // namespace

QString elementscripts::find(const QList<SelectorPath>& selectors, const QList<int>& frame,
                             bool scroll) {
    QJsonObject input = place(selectors, frame);
    // true makes the script centre the element in view before measuring it.
    input.insert(u"scroll"_s, scroll);
    return script(findScript, input);
}

std::optional<elementscripts::Element> elementscripts::elementOf(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    const QVariantMap map = answer.toMap();
    const auto alternative = wholeNumber(map, u"alternative"_s);
    const auto x = number(map, u"x"_s);
    const auto y = number(map, u"y"_s);
    const auto width = number(map, u"width"_s);
    const auto height = number(map, u"height"_s);
    // alternative, x, y, width and height must all be numbers, with width and height not negative.
    // The other fields are false or empty when they are missing.
    if (!alternative || !x || !y || !width || !height || *width < 0 || *height < 0) {
        return std::nullopt;
    }
    Element element;
    element.alternative = *alternative;
    element.box = QRectF(*x, *y, *width, *height);
    element.visible = map.value(u"visible"_s).toBool();
    element.tag = map.value(u"tag"_s).toString();
    element.type = map.value(u"type"_s).toString();
    element.editable = map.value(u"editable"_s).toBool();
    element.select = map.value(u"select"_s).toBool();
    return element;
}

// Empty text when the answer is not a map or holds no error.
QString elementscripts::errorOf(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) {
        return {};
    }
    return answer.toMap().value(u"error"_s).toString();
}

QString elementscripts::count(const QList<SelectorPath>& selectors, const QList<int>& frame,
                              std::optional<bool> visible, const QVariantMap& properties,
                              const QVariantMap& attributes) {
    QJsonObject input = place(selectors, frame);
    // A null visible means the count does not check whether elements are shown.
    input.insert(u"visible"_s, visible ? QJsonValue(*visible) : QJsonValue(QJsonValue::Null));
    input.insert(u"properties"_s, QJsonObject::fromVariantMap(properties));
    input.insert(u"attributes"_s, QJsonObject::fromVariantMap(attributes));
    return script(countScript, input);
}

// A count that is missing, fractional or negative gives none.
std::optional<int> elementscripts::countOf(const QVariant& answer) {
    if (answer.typeId() != QMetaType::QVariantMap) {
        return std::nullopt;
    }
    return wholeNumber(answer.toMap(), u"count"_s);
}

// Both this and isOperator go to journey's functions of the same name, so the operators accepted
// here are exactly the ones journeys accept.
bool elementscripts::satisfies(int count, const QString& op, int wanted) {
    return journey::satisfies(count, op, wanted);
}

bool elementscripts::isOperator(const QString& op) {
    return journey::isOperator(op);
}

QString elementscripts::prepareChange(const QList<SelectorPath>& selectors, const QList<int>& frame,
                                      const QString& value) {
    QJsonObject input = place(selectors, frame);
    input.insert(u"value"_s, value);
    return script(prepareChangeScript, input);
}

QString elementscripts::scroll(const QList<SelectorPath>& selectors, const QList<int>& frame,
                               std::optional<double> x, std::optional<double> y) {
    QJsonObject input = place(selectors, frame);
    input.insert(u"x"_s, optional(x));
    input.insert(u"y"_s, optional(y));
    return script(scrollScript, input);
}

// id is written as a quoted string, so it becomes a key of the window's store. The expression
// becomes the return value of an async function, so a plain value and a promise both work. Its
// truthiness is stored, and a rejection or a syntax error stores false. For example,
// "document.title === 'Cart'" stores true on a page titled Cart.
QString elementscripts::expression(quint64 id, const QString& expr) {
    // The expression is compiled apart from this script, from its text given as JSON, so that
    // whatever it holds cannot change the script around it. A line end closes a trailing
    // comment.
    return uR"js((() => {
  const store = window.%1 || (window.%1 = {});
  const id = %2, source = %3;
  delete store[id];
  try {
    const run = new (async () => {}).constructor('return (' + source + '\n);');
    run().then(value => { store[id] = !!value; }, () => { store[id] = false; });
  } catch (e) {
    store[id] = false;
  }
})())js"_s.arg(expressionStore, jsonValue(QString::number(id)), jsonValue(expr));
}

// Gives null while the store holds no boolean for id: before expression has run with that id, or
// while its promise is still pending.
QString elementscripts::expressionResult(quint64 id) {
    return uR"js((() => {
  const value = window.%1 ? window.%1[%2] : undefined;
  return typeof value === 'boolean' ? value : null;
})())js"_s.arg(expressionStore, jsonValue(QString::number(id)));
}

// Only a real boolean gives an answer; the null of a pending expression, or any other type, gives
// none.
std::optional<bool> elementscripts::expressionOf(const QVariant& answer) {
    if (answer.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return answer.toBool();
}
