/*
 * Reads a JSON recording of page steps into a Recording of typed steps, and fills its placeholders
 * from data rows. Each JSON object is read through Fields, which keeps only the first fault and
 * answers harmless values afterwards. A step is therefore read to its end and reported once, as
 * "step N (type): fault". readRecording checks the top level, then reads the steps in order and
 * stops at the first faulty one. forEachText is the single walk over every string a step holds:
 * placeholders() collects {{name}} names through it, and withRow replaces them through it.
 */
#include "recording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace journey {

namespace {

// Pairs a step type with its name in the JSON.
struct TypeName {
    StepType type;
    QLatin1StringView name;
};
// readStep looks names up here and stepTypeName goes the other way, so a type missing from this
// table is unknown on read and has an empty name.
constexpr std::array typeNames{
    TypeName{StepType::setViewport, "setViewport"_L1},
    TypeName{StepType::navigate, "navigate"_L1},
    TypeName{StepType::click, "click"_L1},
    TypeName{StepType::doubleClick, "doubleClick"_L1},
    TypeName{StepType::hover, "hover"_L1},
    TypeName{StepType::change, "change"_L1},
    TypeName{StepType::keyDown, "keyDown"_L1},
    TypeName{StepType::keyUp, "keyUp"_L1},
    TypeName{StepType::scroll, "scroll"_L1},
    TypeName{StepType::waitForElement, "waitForElement"_L1},
    TypeName{StepType::waitForExpression, "waitForExpression"_L1},
    TypeName{StepType::close, "close"_L1},
};

// Step types of the format that VanTrel refuses: a runner extension's own steps, and the
// throttling of the network, which a load test does not do behind the site's back.
const QStringList refusedTypes{u"customStep"_s, u"emulateNetworkConditions"_s};

// The values button, deviceType and operator may take; readStep defaults button to primary and
// deviceType to empty.
const QStringList buttons{u"primary"_s, u"auxiliary"_s, u"secondary"_s, u"back"_s, u"forward"_s};
const QStringList deviceTypes{u"mouse"_s, u"pen"_s, u"touch"_s};
const QStringList operators{u"=="_s, u">="_s, u"<="_s, u">"_s, u"<"_s};

// Up to 15 significant digits, so a fault shows 2.5 as 2.5 rather than rounding it to a whole
// number.
QString shown(double value) {
    return QString::number(value, 'g', 15);
}

// Whole and inside the closed range: for 1 to 5, 3.0 and 5 pass, while 3.5, 6, NaN and the
// infinities fail.
bool whole(double value, double least, double most) {
    return std::isfinite(value) && value == std::floor(value) && value >= least && value <= most;
}

// Shared by step and recording timeouts, so both report a bad timeout in the same words.
QString timeoutFault(double value) {
    return u"timeout %1 is not a whole number of ms from %2 to %3"_s.arg(shown(value))
        .arg(minTimeoutMs)
        .arg(maxTimeoutMs);
}

// Reads the fields of one JSON object, keeping the first fault met; each read answers a
// harmless value once a fault is kept, so that a step is read to its end and checked once.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}

    bool failed() const { return !m_fault.isEmpty(); }
    const QString& fault() const { return m_fault; }
    // Later faults are dropped, so the message names the earliest problem met while reading.
    void fail(const QString& fault) {
        if (m_fault.isEmpty()) {
            m_fault = fault;
        }
    }
    // Present, null included: the format takes a key as given when its value is not undefined.
    bool has(QLatin1StringView key) const { return m_object.contains(key); }
    QJsonValue at(QLatin1StringView key) const { return m_object.value(key); }

    // Absent gives nullopt, and a fault when required; a present value of another JSON type, null
    // included, faults even when the key is optional.
    std::optional<QString> string(QLatin1StringView key, bool required) {
        if (!has(key)) {
            if (required) {
                fail(u"no "_s + key);
            }
            return std::nullopt;
        }
        const QJsonValue value = at(key);
        if (!value.isString()) {
            fail(key + u" is not a string"_s);
            return std::nullopt;
        }
        return value.toString();
    }
    // Any JSON number is a double here; a value that is not finite is refused along with
    // non-numbers.
    std::optional<double> real(QLatin1StringView key, bool required) {
        if (!has(key)) {
            if (required) {
                fail(u"no "_s + key);
            }
            return std::nullopt;
        }
        const QJsonValue value = at(key);
        if (!value.isDouble()) {
            fail(key + u" is not a number"_s);
            return std::nullopt;
        }
        if (!std::isfinite(value.toDouble())) {
            fail(key + u" is not a finite number"_s);
            return std::nullopt;
        }
        return value.toDouble();
    }
    // A whole number from `least` to `most`.
    std::optional<int> integer(QLatin1StringView key, bool required, int least, int most) {
        // Example: 3.7 asked for 1 to 10 faults as not whole, while an absent optional key gives
        // nullopt with no fault.
        const std::optional<double> value = real(key, required);
        if (value && !whole(*value, least, most)) {
            fail(u"%1 %2 is not a whole number from %3 to %4"_s.arg(key, shown(*value))
                     .arg(least)
                     .arg(most));
            return std::nullopt;
        }
        // The cast is exact because the value has passed as whole and inside int bounds.
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    }
    std::optional<bool> boolean(QLatin1StringView key, bool required) {
        if (!has(key)) {
            if (required) {
                fail(u"no "_s + key);
            }
            return std::nullopt;
        }
        const QJsonValue value = at(key);
        if (!value.isBool()) {
            fail(key + u" is not true or false"_s);
            return std::nullopt;
        }
        return value.toBool();
    }
    // One of `names`; an empty string is taken as absent, as the format takes it.
    QString oneOf(QLatin1StringView key, const QStringList& names, const QString& absent) {
        // A present value that is not a string faults inside string() and then counts as absent
        // here.
        const QString value = string(key, false).value_or(QString());
        if (value.isEmpty()) {
            return absent;
        }
        // An unknown value both faults and returns the default, so the rest of the step can still
        // be read.
        if (!names.contains(value)) {
            fail(key + u" must be one of "_s + names.join(u", "_s));
            return absent;
        }
        return value;
    }
    // An absent key gives an empty object and no fault, even though other reads fault on a missing
    // required key.
    QJsonObject object(QLatin1StringView key) {
        if (!has(key)) {
            return {};
        }
        if (!at(key).isObject()) {
            fail(key + u" is not an object"_s);
            return {};
        }
        return at(key).toObject();
    }

private:
    QJsonObject m_object;
    QString m_fault;
};

// Each alternative is one selector string or an array of strings that together form one path, kept
// in order; any bad alternative faults and no selectors are returned.
QList<SelectorPath> readSelectors(Fields& fields, bool required) {
    const auto key = "selectors"_L1;
    if (!fields.has(key)) {
        if (required) {
            fields.fail(u"no selectors"_s);
        }
        return {};
    }
    if (!fields.at(key).isArray()) {
        fields.fail(u"selectors is not an array"_s);
        return {};
    }
    const QJsonArray alternatives = fields.at(key).toArray();
    // An empty array counts as no selectors, so it faults even where selectors are optional.
    if (alternatives.isEmpty()) {
        fields.fail(u"no selectors"_s);
        return {};
    }
    QList<SelectorPath> selectors;
    for (qsizetype i = 0; i < alternatives.size(); ++i) {
        const QJsonValue alternative = alternatives.at(i);
        const QString which = u"selector %1"_s.arg(i + 1);
        SelectorPath path;
        if (alternative.isString()) {
            path.append(alternative.toString());
        } else if (alternative.isArray()) {
            for (const QJsonValue part : alternative.toArray()) {
                if (!part.isString()) {
                    fields.fail(which + u" has a part that is not a string"_s);
                    return {};
                }
                path.append(part.toString());
            }
        } else {
            fields.fail(which + u" is not a string or an array of strings"_s);
            return {};
        }
        // An empty inner array gives a path with no parts.
        if (path.isEmpty()) {
            fields.fail(which + u" has no parts"_s);
            return {};
        }
        // A part of only blanks cannot select anything: ["#a", " "] as the first alternative
        // faults with "selector 1 has an empty part".
        if (std::any_of(path.cbegin(), path.cend(),
                        [](const QString& part) { return part.trimmed().isEmpty(); })) {
            fields.fail(which + u" has an empty part"_s);
            return {};
        }
        selectors.append(path);
    }
    return selectors;
}

// Frame indexes are whole numbers from 0 to one million; an empty array gives an empty list, the
// same as an absent key.
QList<int> readFrame(Fields& fields) {
    const auto key = "frame"_L1;
    if (!fields.has(key)) {
        return {};
    }
    const auto bad = [&] {
        fields.fail(u"frame is not an array of frame indexes (whole numbers from 0)"_s);
        return QList<int>();
    };
    if (!fields.at(key).isArray()) {
        return bad();
    }
    QList<int> frame;
    for (const QJsonValue index : fields.at(key).toArray()) {
        // A non-number or a fraction such as 1.5 anywhere in the array faults the whole frame.
        if (!index.isDouble() || !whole(index.toDouble(), 0, 1e6)) {
            return bad();
        }
        frame.append(static_cast<int>(index.toDouble()));
    }
    return frame;
}

// The first asserted navigation; events of other types are no concern of VanTrel's.
std::optional<NavigationAssert> readNavigation(Fields& fields) {
    const auto key = "assertedEvents"_L1;
    if (!fields.has(key)) {
        return std::nullopt;
    }
    if (!fields.at(key).isArray()) {
        fields.fail(u"assertedEvents is not an array"_s);
        return std::nullopt;
    }
    const QJsonArray events = fields.at(key).toArray();
    std::optional<NavigationAssert> navigation;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const QString which = u"asserted event %1"_s.arg(i + 1);
        // An event that is not an object ends the read at once, with its position in the message.
        if (!events.at(i).isObject()) {
            fields.fail(which + u" is not an object"_s);
            return std::nullopt;
        }
        Fields event(events.at(i).toObject());
        // Every event needs a string type; events of other types are still checked for it, but
        // nothing else of them is read.
        const QString type = event.string("type"_L1, true).value_or(QString());
        if (type == "navigation"_L1) {
            NavigationAssert read;
            read.url = event.string("url"_L1, false).value_or(QString());
            read.title = event.string("title"_L1, false).value_or(QString());
            // Later navigations are read and checked, but only the first one that read without
            // fault is kept.
            if (!navigation && !event.failed()) {
                navigation = read;
            }
        }
        // An event's fault is prefixed with its position, as in "asserted event 2: no type".
        if (event.failed()) {
            fields.fail(which + u": "_s + event.fault());
            return std::nullopt;
        }
    }
    return navigation;
}

// Reads what a step of `type` holds into `step`; a fault is kept in `fields`.
void readStep(StepType type, Fields& fields, Step& step) {
    // Looked up by name before the switch, for the step types that may run inside a frame.
    const QStringList typesWithFrame{
        u"click"_s,          u"doubleClick"_s,      u"hover"_s, u"change"_s, u"scroll"_s,
        u"waitForElement"_s, u"waitForExpression"_s};
    if (typesWithFrame.contains(step.typeName)) {
        step.frame = readFrame(fields);
    }
    switch (type) {
    case StepType::click:
    case StepType::doubleClick:
        step.selectors = readSelectors(fields, true);
        // Click offsets are required, while hover's are optional.
        step.offsetX = fields.real("offsetX"_L1, true);
        step.offsetY = fields.real("offsetY"_L1, true);
        step.duration = fields.real("duration"_L1, false);
        // Zero duration is allowed; only a negative one faults.
        if (step.duration && *step.duration < 0) {
            fields.fail(u"duration is less than 0"_s);
        }
        step.button = fields.oneOf("button"_L1, buttons, u"primary"_s);
        step.deviceType = fields.oneOf("deviceType"_L1, deviceTypes, QString());
        break;
    case StepType::hover:
        step.selectors = readSelectors(fields, true);
        step.offsetX = fields.real("offsetX"_L1, false);
        step.offsetY = fields.real("offsetY"_L1, false);
        break;
    case StepType::change:
        step.selectors = readSelectors(fields, true);
        // A change needs a value, but an empty string is accepted.
        step.value = fields.string("value"_L1, true).value_or(QString());
        break;
    case StepType::keyDown:
    case StepType::keyUp:
        step.key = fields.string("key"_L1, true).value_or(QString());
        // Tested only when nothing has failed yet, so a missing key reports "no key" rather than
        // "key is empty".
        if (!fields.failed() && step.key.isEmpty()) {
            fields.fail(u"key is empty"_s);
        }
        break;
    case StepType::navigate:
        step.url = fields.string("url"_L1, true).value_or(QString());
        // A url of only blanks is refused as empty.
        if (!fields.failed() && step.url.trimmed().isEmpty()) {
            fields.fail(u"url is empty"_s);
        }
        break;
    case StepType::setViewport: {
        constexpr int most = 100000;
        // A missing or faulty size leaves 0 only in a step that is refused, since the fault is
        // kept.
        step.width = fields.integer("width"_L1, true, 1, most).value_or(0);
        step.height = fields.integer("height"_L1, true, 1, most).value_or(0);
        step.deviceScaleFactor = fields.real("deviceScaleFactor"_L1, true).value_or(1);
        // Above 0 and at most 100: 0.5 and 100 pass, while 0 and 150 fail.
        if (!fields.failed() && !(step.deviceScaleFactor > 0 && step.deviceScaleFactor <= 100)) {
            fields.fail(u"deviceScaleFactor %1 is not above 0 and at most 100"_s.arg(
                shown(step.deviceScaleFactor)));
        }
        // All three flags are required, as are width, height and deviceScaleFactor.
        step.isMobile = fields.boolean("isMobile"_L1, true).value_or(false);
        step.hasTouch = fields.boolean("hasTouch"_L1, true).value_or(false);
        step.isLandscape = fields.boolean("isLandscape"_L1, true).value_or(false);
        break;
    }
    case StepType::scroll:
        // A scroll may name no selectors at all, and x and y are each optional.
        step.selectors = readSelectors(fields, false);
        step.x = fields.real("x"_L1, false);
        step.y = fields.real("y"_L1, false);
        break;
    case StepType::waitForElement: {
        step.selectors = readSelectors(fields, true);
        // An absent operator falls back to the value step.op already holds, which is checked the
        // same way as a given one.
        const QString op = fields.string("operator"_L1, false).value_or(step.op);
        if (!operators.contains(op)) {
            fields.fail(u"operator must be one of "_s + operators.join(u", "_s));
        } else {
            step.op = op;
        }
        // An absent count means 1; a given count must be whole, from 0 to one million.
        step.count = fields.integer("count"_L1, false, 0, 1000000).value_or(1);
        step.visible = fields.boolean("visible"_L1, false);
        // Properties may hold any JSON, while attributes must map names to strings.
        step.properties = fields.object("properties"_L1).toVariantMap();
        const QJsonObject attributes = fields.object("attributes"_L1);
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            // Each non-string attribute calls fail, but only the first such fault is kept.
            if (!it.value().isString()) {
                fields.fail(u"attribute %1 is not a string"_s.arg(it.key()));
            }
        }
        step.attributes = attributes.toVariantMap();
        break;
    }
    case StepType::waitForExpression:
        step.expression = fields.string("expression"_L1, true).value_or(QString());
        // An expression of only blanks is refused, as an empty url is.
        if (!fields.failed() && step.expression.trimmed().isEmpty()) {
            fields.fail(u"expression is empty"_s);
        }
        break;
    case StepType::close:
        break;
    }
}

// Checks run in a fixed order: an object, a type present as a string, not a refused type, a known
// type, the timeout, the target, the asserted events, and then the type's own fields. Faults
// before the type is known name only the step number; later ones also name the type.
std::variant<Step, QString> readStep(const QJsonValue& value, int number) {
    const QString where = u"step %1"_s.arg(number);
    if (!value.isObject()) {
        return where + u": not an object"_s;
    }
    Fields fields(value.toObject());
    if (!fields.has("type"_L1)) {
        return where + u": no type"_s;
    }
    if (!fields.at("type"_L1).isString()) {
        return where + u": type is not a string"_s;
    }
    Step step;
    step.number = number;
    step.typeName = fields.at("type"_L1).toString();
    const QString prefix = u"%1 (%2): "_s.arg(where, step.typeName);
    // Refused types are tested before the lookup so that they get their own message instead of
    // "unknown step type".
    if (refusedTypes.contains(step.typeName)) {
        return prefix + u"VanTrel cannot run this step"_s;
    }
    const auto known = std::find_if(typeNames.begin(), typeNames.end(),
                                    [&](const TypeName& t) { return t.name == step.typeName; });
    if (known == typeNames.end()) {
        return prefix + u"unknown step type"_s;
    }
    step.type = known->type;

    // A present timeout that is not a finite number faults inside real(); a number outside the
    // bounds or with a fraction faults here.
    if (fields.has("timeout"_L1)) {
        if (const std::optional<double> timeout = fields.real("timeout"_L1, true)) {
            if (whole(*timeout, minTimeoutMs, maxTimeoutMs)) {
                step.timeoutMs = static_cast<int>(*timeout);
            } else {
                fields.fail(timeoutFault(*timeout));
            }
        }
    }
    // An absent target means main.
    step.target = fields.string("target"_L1, false).value_or(u"main"_s);
    // Skipped after an earlier fault, so that fault is the one reported; any target other than
    // main returns at once, before the step's own fields are read.
    if (!fields.failed() && step.target != "main"_L1) {
        return prefix + u"VanTrel runs the main page only, not target "_s + step.target;
    }
    // Asserted events are read before the type's own fields, so a fault in them is the one
    // reported.
    step.navigation = readNavigation(fields);
    readStep(step.type, fields, step);
    if (fields.failed()) {
        return prefix + fields.fault();
    }
    return step;
}

// Matches {{name}} with no braces inside the name; the captured name is untrimmed, so each user
// trims it. Built once and shared.
const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern(u"\\{\\{([^{}]*)\\}\\}"_s);
    return pattern;
}

// Calls each on every string leaf of nested maps and lists and writes the result back; other value
// types are left as they are. It works on copies and reassigns them because QVariant hands out its
// map or list by value.
template <typename F> void forEachVariantText(QVariant& value, F& each) {
    if (value.typeId() == QMetaType::QString) {
        QString text = value.toString();
        each(text);
        value = text;
    } else if (value.typeId() == QMetaType::QVariantMap) {
        QVariantMap map = value.toMap();
        for (QVariant& item : map) {
            forEachVariantText(item, each);
        }
        value = map;
    } else if (value.typeId() == QMetaType::QVariantList) {
        QVariantList list = value.toList();
        for (QVariant& item : list) {
            forEachVariantText(item, each);
        }
        value = list;
    }
}

// Calls `each` with every string a step holds that a data row may fill in, to read it or to
// replace it in place.
template <typename F> void forEachText(Step& step, F&& each) {
    for (SelectorPath& path : step.selectors) {
        for (QString& part : path) {
            each(part);
        }
    }
    each(step.url);
    each(step.value);
    each(step.key);
    each(step.expression);
    for (QVariant& property : step.properties) {
        forEachVariantText(property, each);
    }
    for (QVariant& attribute : step.attributes) {
        forEachVariantText(attribute, each);
    }
    // An asserted navigation's url and title are filled in too, so a data column can supply the
    // expected address.
    if (step.navigation) {
        each(step.navigation->url);
        each(step.navigation->title);
    }
}

} // namespace

// Gives an empty string for a type that is not in typeNames.
QString stepTypeName(StepType type) {
    for (const TypeName& each : typeNames) {
        if (each.type == type) {
            return each.name;
        }
    }
    return {};
}

QString Step::label() const {
    const QString name = stepTypeName(type);
    switch (type) {
    case StepType::navigate:
        return name + u' ' + url;
    case StepType::keyDown:
    case StepType::keyUp:
        return name + u' ' + key;
    case StepType::setViewport:
        return u"%1 %2x%3"_s.arg(name).arg(width).arg(height);
    case StepType::waitForExpression:
    case StepType::close:
        return name;
    // A step with selectors shows only its first alternative, its parts joined with >>; a scroll
    // without selectors shows only its name.
    default:
        // The value a change types is not shown: only where it goes.
        return selectors.isEmpty() ? name : name + u' ' + selectors.first().join(u" >> "_s);
    }
}

// A step's own timeout wins over the recording's.
int Recording::timeoutOf(const Step& step) const {
    return step.timeoutMs.value_or(timeoutMs);
}

// Gives each distinct trimmed name once, sorted; a blank name such as {{ }} is not counted.
QStringList Recording::placeholders() const {
    QStringList names;
    const auto collect = [&](const QString& text) {
        auto matches = placeholderPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1).trimmed();
            if (!name.isEmpty() && !names.contains(name)) {
                names.append(name);
            }
        }
    };
    // Each step is taken by copy because forEachText needs a mutable step, which leaves the
    // recording itself unchanged.
    for (Step step : steps) {
        forEachText(step, collect);
    }
    names.sort();
    return names;
}

// Runs the size check, the JSON parse, the top-level fields, the optional timeout and then the
// steps in order; the first faulty step's message is returned as it is, and later steps are not
// read.
std::variant<Recording, QString> readRecording(const QByteArray& json) {
    const QString notOne = u"not a recording: "_s;
    // The size is checked before parsing, so an oversized file is never parsed.
    if (json.size() > maxRecordingBytes) {
        return notOne + u"the file is larger than %1 MiB"_s.arg(maxRecordingBytes >> 20);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return notOne + u"not JSON (%1 at byte %2)"_s.arg(error.errorString()).arg(error.offset);
    }
    if (!document.isObject()) {
        return notOne + u"not a JSON object"_s;
    }
    Fields fields(document.object());
    Recording recording;
    recording.title = fields.string("title"_L1, true).value_or(QString());
    recording.selectorAttribute = fields.string("selectorAttribute"_L1, false).value_or(QString());
    // Title and selectorAttribute faults are reported as "not a recording", unlike timeout faults.
    if (fields.failed()) {
        return notOne + fields.fault();
    }
    if (fields.has("timeout"_L1)) {
        const std::optional<double> timeout = fields.real("timeout"_L1, true);
        // Only a non-number or a non-finite timeout leaves nullopt here, giving, for example,
        // "recording timeout is not a number".
        if (!timeout) {
            return u"recording "_s + fields.fault();
        }
        if (!whole(*timeout, minTimeoutMs, maxTimeoutMs)) {
            return u"recording "_s + timeoutFault(*timeout);
        }
        recording.timeoutMs = static_cast<int>(*timeout);
    }
    // A steps key whose value is not an array is reported the same as a missing one.
    if (!fields.has("steps"_L1) || !fields.at("steps"_L1).isArray()) {
        return notOne + u"no steps array"_s;
    }
    const QJsonArray steps = fields.at("steps"_L1).toArray();
    if (steps.isEmpty()) {
        return notOne + u"no steps"_s;
    }
    for (qsizetype i = 0; i < steps.size(); ++i) {
        auto step = readStep(steps.at(i), static_cast<int>(i + 1));
        if (auto* fault = std::get_if<QString>(&step)) {
            return *fault;
        }
        recording.steps.append(std::get<Step>(std::move(step)));
    }
    return recording;
}

// Replaces each placeholder whose trimmed name is in the row with the row's value; a name not in
// the row stays as written, braces and all. Example: with the row user=ann, "hi {{ user }} {{x}}"
// becomes "hi ann {{x}}".
Recording withRow(const Recording& recording, const QHash<QString, QString>& row) {
    const auto fill = [&](QString& text) {
        // Text with no "{{" is left as it is without running the pattern.
        if (!text.contains("{{"_L1)) {
            return;
        }
        QString filled;
        qsizetype from = 0;
        auto matches = placeholderPattern().globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const auto value = row.constFind(match.captured(1).trimmed());
            if (value == row.constEnd()) {
                continue;
            }
            // Copies the text since the last replaced placeholder, skipped placeholders included.
            filled += QStringView(text).mid(from, match.capturedStart() - from);
            filled += *value;
            from = match.capturedEnd();
        }
        filled += QStringView(text).mid(from);
        text = filled;
    };
    // The steps of a copy are filled, so the given recording is unchanged.
    Recording filled = recording;
    for (Step& step : filled.steps) {
        forEachText(step, fill);
    }
    return filled;
}

// Compares count with wanted under one of the five operators; any other op string gives false.
bool satisfies(int count, const QString& op, int wanted) {
    if (op == u"==") {
        return count == wanted;
    }
    if (op == u">=") {
        return count >= wanted;
    }
    if (op == u"<=") {
        return count <= wanted;
    }
    if (op == u">") {
        return count > wanted;
    }
    if (op == u"<") {
        return count < wanted;
    }
    return false;
}

// True for exactly the operator strings that readStep accepts.
bool isOperator(const QString& op) {
    return operators.contains(op);
}

} // namespace journey
