#pragma once

#include <QString>
#include <Qt>

#include <optional>

// The keys a recording names (the names of the DOM's KeyboardEvent.key, as the recorder writes
// them: "Enter", "ArrowDown", "a", "Shift") as a keyboard gives them: Qt's key, the text the key
// types (none for a key that types nothing), and the modifier it is, if it is one.
struct KeyName {
    Qt::Key key = Qt::Key_unknown;
    QString text;
    Qt::KeyboardModifier modifier = Qt::NoModifier;
};
std::optional<KeyName> keyNamed(const QString& name);
