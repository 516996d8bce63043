#pragma once

#include <QWidget>

class Browser;

// The browser control of the window: where the window shows its browser's page. Placement is
// in twips; a negative size is refused and leaves the size as it was.
class BrowserControl : public QWidget {
    Q_OBJECT
public:
    explicit BrowserControl(Browser& browser, QWidget* parent = nullptr);

    // The browser whose page the control shows.
    Browser& browser() const { return m_browser; }

    double Top() const;
    double Width() const;
    double Height() const;
    bool setTop(double twips);
    bool setWidth(double twips);
    bool setHeight(double twips);

private:
    Browser& m_browser;
};
