/*
 * Sets a window's outer size, frame included, by resizing its inner widget to that size minus the
 * frame. setWidth and setHeight clamp the wanted size, store it as held, note the current frame
 * and resize. windowEvent is fed every window event. While a size is held and the window is
 * visible and neither minimized nor maximized, apply sizes the window again whenever the frame
 * differs from the one noted. A single-shot timer clears both held sizes two seconds after the
 * last sizing or after the window shows, so later resizes by the user are left alone.
 */
#include "outersize.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

OuterSize::OuterSize(QWidget& window) : m_window(window) {
    m_expiry.setSingleShot(true);
    m_expiry.setInterval(2s);
    // On expiry both axes go back to -1, the mark for "not held" that windowEvent and apply test.
    QObject::connect(&m_expiry, &QTimer::timeout, &m_expiry, [this] { m_width = m_height = -1; });
}

QSize OuterSize::frame() const {
    return m_window.frameGeometry().size() - m_window.size();
}

QSize OuterSize::largest() const {
    // Falls back to the primary screen while the window has none, and to the widget size limit
    // when there is no screen at all.
    const QScreen* on = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    return on ? on->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int OuterSize::clamp(int wanted, Qt::Orientation orientation) const {
    const bool across = orientation == Qt::Horizontal;
    const QSize least =
        m_window.minimumSizeHint().expandedTo(m_window.minimumSize()).expandedTo(QSize(1, 1));
    const QSize around = frame();
    const int smallest = across ? least.width() + around.width() : least.height() + around.height();
    const int most = across ? largest().width() : largest().height();
    // The floor wins over the screen: with a least inner width of 200 and a frame 10 wide, a
    // wanted 50 becomes 210, and a wanted 5000 on a screen 1920 wide becomes 1920.
    return std::max(std::min(wanted, most), smallest);
}

void OuterSize::hold() {
    m_frame = frame();
    if (m_window.isVisible()) {
        // A hidden window's two seconds start on its Show event instead, in windowEvent.
        m_expiry.start();
    }
}

void OuterSize::setWidth(int pixels) {
    m_width = clamp(pixels, Qt::Horizontal);
    hold();
    // The inner width stays at least 1 even when the noted frame is as wide as the wanted size or
    // wider.
    m_window.resize(std::max(m_width - m_frame.width(), 1), m_window.height());
}

void OuterSize::setHeight(int pixels) {
    m_height = clamp(pixels, Qt::Vertical);
    hold();
    m_window.resize(m_window.width(), std::max(m_height - m_frame.height(), 1));
}

void OuterSize::apply() {
    const QSize around = frame();
    // Only a changed frame resizes; without this test every Resize event that this resize itself
    // causes would resize the window again.
    if (around == m_frame) {
        return;
    }
    m_frame = around;
    // An axis that is not held keeps the window's current outer size on that axis.
    const int width = m_width >= 0 ? m_width : m_window.frameGeometry().width();
    const int height = m_height >= 0 ? m_height : m_window.frameGeometry().height();
    m_window.resize(std::max(width - around.width(), 1), std::max(height - around.height(), 1));
}

void OuterSize::windowEvent(int type) {
    // A size held while the window was hidden starts its two seconds here; a timer already running
    // is not restarted.
    if (type == QEvent::Show && !m_expiry.isActive()) {
        m_expiry.start();
    }
    const bool held = m_width >= 0 || m_height >= 0;
    // A minimized or maximized window gets its size from the window manager, so a held size is
    // applied only in the normal state.
    const bool normal = !(m_window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    if (held && normal && m_window.isVisible() &&
        (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize ||
         type == QEvent::WindowStateChange)) {
        apply();
    }
}
