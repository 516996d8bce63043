#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

// Input as a person gives it: a click lands on the widget under the mouse, a key on the
// widget that has the keyboard focus. Never on an inner widget that no real input reaches.
namespace input {

// Shows the window and waits until it is the active one, as it is under a person's hands.
// Like every wait for a window in the tests, it allows 30 s: a machine with cold caches and a
// window manager started for the first time can take far longer than the 5 s default.
inline bool showActive(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, 30000);
}

// Clicks the middle of `target` (or `at`, in its coordinates) on whatever lies there.
inline void click(QWidget* target, QPoint at = {-1, -1}) {
    QWidget* window = target->window();
    const QPoint point = target->mapTo(window, at.x() < 0 ? target->rect().center() : at);
    QWidget* under = window->childAt(point);
    if (!under) {
        under = window;
    }
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, point));
}

inline void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

inline void type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}

} // namespace input
