#pragma once

#include <QImage>

// The system clipboard, as far as snapshots use it.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void clear() = 0;
    virtual void setImage(const QImage& image) = 0;
};

class QtClipboard final : public Clipboard {
public:
    void clear() override;
    void setImage(const QImage& image) override;
};
