#pragma once

#include <QImage>
#include <QLabel>

// An image control that stretches its picture to its own size.
class ImageHolder : public QLabel {
    Q_OBJECT
public:
    explicit ImageHolder(QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);

private:
    QImage m_picture;
};
