/*
 * Turns a recorded key name into the key a keyboard would send, with its Qt key, the text it types
 * and any modifier it stands for. Names are tried in order: the fixed table of named keys, then F1
 * to F24, then a single character or a surrogate pair. Anything else gives no key.
 */
#include "keynames.h"

#include <QHash>

using namespace Qt::StringLiterals;

std::optional<KeyName> keyNamed(const QString& name) {
    // Built once on first call. Both " " and "Space" name the space key.
    static const QHash<QString, KeyName> named = {
        {u"Enter"_s, {Qt::Key_Return, u"\r"_s}},
        {u"Tab"_s, {Qt::Key_Tab, u"\t"_s}},
        {u"Backspace"_s, {Qt::Key_Backspace, {}}},
        {u"Delete"_s, {Qt::Key_Delete, {}}},
        {u"Escape"_s, {Qt::Key_Escape, {}}},
        {u"ArrowUp"_s, {Qt::Key_Up, {}}},
        {u"ArrowDown"_s, {Qt::Key_Down, {}}},
        {u"ArrowLeft"_s, {Qt::Key_Left, {}}},
        {u"ArrowRight"_s, {Qt::Key_Right, {}}},
        {u"Home"_s, {Qt::Key_Home, {}}},
        {u"End"_s, {Qt::Key_End, {}}},
        {u"PageUp"_s, {Qt::Key_PageUp, {}}},
        {u"PageDown"_s, {Qt::Key_PageDown, {}}},
        {u"Insert"_s, {Qt::Key_Insert, {}}},
        {u"Shift"_s, {Qt::Key_Shift, {}, Qt::ShiftModifier}},
        {u"Control"_s, {Qt::Key_Control, {}, Qt::ControlModifier}},
        {u"Alt"_s, {Qt::Key_Alt, {}, Qt::AltModifier}},
        {u"Meta"_s, {Qt::Key_Meta, {}, Qt::MetaModifier}},
        {u"CapsLock"_s, {Qt::Key_CapsLock, {}}},
        {u" "_s, {Qt::Key_Space, u" "_s}},
        {u"Space"_s, {Qt::Key_Space, u" "_s}},
    };
    if (const auto found = named.constFind(name); found != named.constEnd()) {
        return *found;
    }
    if (name.size() >= 2 && name.startsWith(u'F')) {
        bool number = false;
        const int n = name.mid(1).toInt(&number);
        // "F5" gives Key_F1 + 4. "F", "F0" and "F25" fail here.
        if (number && n >= 1 && n <= 24) {
            return KeyName{static_cast<Qt::Key>(Qt::Key_F1 + n - 1), {}};
        }
    }
    // One character (or one of two halves): the key that types it.
    if (name.size() == 1 || (name.size() == 2 && name.at(0).isHighSurrogate())) {
        const QChar c = name.at(0);
        Qt::Key key = Qt::Key_unknown;
        // ASCII letters map to their uppercase code, so "a" gives Qt::Key_A. Other printable
        // characters keep Key_unknown but still type their text.
        if (c.isLetter() && c.unicode() < 128) {
            key = static_cast<Qt::Key>(c.toUpper().unicode());
        } else if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            key = static_cast<Qt::Key>(c.unicode());
        }
        // A lone control character gives no key.
        if (c.isPrint() || name.size() == 2) {
            return KeyName{key, name};
        }
    }
    return std::nullopt;
}
