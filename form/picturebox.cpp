/*
 * Draws into a backing RGB32 image that is at least the box's size, and repaints the box from that
 * image, so drawing survives repaints. Line and pixel calls write into the image and ask for a
 * repaint of only the pixels they touched. A resize grows the image, filling new area with the
 * back colour, and never shrinks it. picture() gives the visible part laid on the back colour.
 */
#include "picturebox.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // Each paint covers its whole rectangle with back colour and then the image, so Qt need not
    // erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::setBackColor(const QColor& color) {
    m_backColor = color;
    // Filling wipes everything drawn so far, leaving the whole image in the new back colour.
    m_image.fill(color);
    update();
}

QImage PictureBox::picture() const {
    // Any part of the box the image does not cover, as with a null image, comes out in the back
    // colour.
    QImage shown(size(), QImage::Format_RGB32);
    shown.fill(m_backColor);
    QPainter painter(&shown);
    painter.drawImage(0, 0, m_image);
    return shown;
}

void PictureBox::setPicture(const QImage& picture) {
    // The image is at least the box's size: a picture smaller than the box gets back colour around
    // it, and a larger one is kept whole for a later widening.
    m_image = QImage(picture.size().expandedTo(size()), QImage::Format_RGB32);
    m_image.fill(m_backColor);
    QPainter painter(&m_image);
    painter.drawImage(0, 0, picture);
    painter.end();
    update();
}

void PictureBox::verticalLine(int x, int top, int bottom) {
    ensureImageCovers(size()); // a hidden box has not had its resize event yet
    const int from = std::max(top, 0);
    // Example: top -5 and bottom 300 in a box 200 high set rows 0 to 199.
    const int to = std::min(bottom, height()); // exclusive
    if (x < 0 || x >= width() || from >= to) {
        return;
    }
    const QRgb rgb = m_foreColor.rgb();
    for (int row = from; row < to; ++row) {
        m_image.setPixel(x, row, rgb);
    }
    // Only the one-pixel-wide strip that was drawn is repainted.
    update(x, from, 1, to - from);
}

void PictureBox::pset(int x, int y) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) {
        return;
    }
    ensureImageCovers(size());
    m_image.setPixel(x, y, m_foreColor.rgb());
    update(x, y, 1, 1);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backColor);
    // Where the rectangle reaches past the image, nothing is drawn and the back-colour fill
    // remains.
    painter.drawImage(event->rect().topLeft(), m_image, event->rect());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    ensureImageCovers(event->size());
    QWidget::resizeEvent(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    emit mouseMoved(event->buttons(), at.x(), at.y());
}

void PictureBox::ensureImageCovers(QSize size) {
    // A null image always grows; otherwise it grows only when it is short in either dimension.
    if (!m_image.isNull() && m_image.width() >= size.width() && m_image.height() >= size.height()) {
        return;
    }
    // Each dimension takes the larger of the wanted and the current size: a 300x100 image asked to
    // cover 200x150 becomes 300x150.
    QImage grown(size.expandedTo(m_image.size()), QImage::Format_RGB32);
    grown.fill(m_backColor);
    if (!m_image.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_image);
    }
    m_image = grown;
}
