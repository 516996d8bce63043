/*
 * Keeps the last picture it was given and shows it stretched to the label, or blanks the label for
 * a null picture.
 */
#include "imageholder.h"

#include <QPixmap>

ImageHolder::ImageHolder(QWidget* parent) : QLabel(parent) {
    setScaledContents(true);
}

void ImageHolder::setPicture(const QImage& picture) {
    m_picture = picture;
    if (picture.isNull()) {
        clear();
    } else {
        setPixmap(QPixmap::fromImage(picture));
    }
}
