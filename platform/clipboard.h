#pragma once

#include <QImage>

// The system clipboard, as far as snapshots and the statistics use it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setImage(const QImage& image) = 0;
    virtual void setText(const QString& text) = 0;
};

class QtClipboard final : public Clipboard {
public:
    void clear() override;
    void setImage(const QImage& image) override;
    void setText(const QString& text) override;
};
