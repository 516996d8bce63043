#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A borderless picture box that keeps everything drawn on it in its own image and shows
// that image again on every repaint. Its units are pixels. The image never shrinks, so a
// narrowing followed by a widening shows the old drawing again; new area is background.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }

    // The part of the image that the box shows: its inner size in pixels.
    QImage picture() const;
    // Replaces the drawing with the picture, placed at the origin.
    void setPicture(const QImage& picture);

    // A vertical line in the fore colour over the rows from top to bottom - 1 (the end
    // point is not drawn); whatever falls outside the box is clipped.
    void verticalLine(int x, int top, int bottom);
    // One pixel in the fore colour.
    void pset(int x, int y);

signals:
    void mouseMoved(Qt::MouseButtons buttons, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ensureImageCovers(QSize size);

    QImage m_image;
    QColor m_backColor = Qt::white;
    QColor m_foreColor = Qt::black;
};
