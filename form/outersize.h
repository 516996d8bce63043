#pragma once

#include <QSize>
#include <QTimer>

class QWidget;

// A window's outer size (frame included) as the program sets it, in pixels.
//
// A size is kept between the smallest window the toolkit lays out and the available area of
// the window's screen: a window too small is never mapped, and one too large costs the engine
// gigabytes. The frame the size must fit is known only once the window manager has decorated
// the window, and a window brought back from maximized gets its normal frame only after it
// has been sized: while a size is held, a change of the frame sizes the window again. It is
// let go two seconds after the window shows or was last sized.
class OuterSize {
public:
    explicit OuterSize(QWidget& window);

    void setWidth(int pixels);
    void setHeight(int pixels);
    // The largest outer size the window's screen can show.
    QSize largest() const;
    // Called with every event of the window, after the window has handled it.
    void windowEvent(int type);

private:
    QSize frame() const;
    int clamp(int wanted, Qt::Orientation orientation) const;
    void hold();
    void apply();

    QWidget& m_window;
    int m_width = -1;
    int m_height = -1;
    QSize m_frame;
    QTimer m_expiry;
};
