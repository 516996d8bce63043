#pragma once

#include "failure.h"
#include "loadreport.h"

#include <QString>
#include <QWidget>

// What the window uses of its embedded browser. The real one runs a browser engine; tests
// use a fake. Placement is in twips; a negative size is refused and leaves the size as it was.
class BrowserControl : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Starts loading the address and returns at once; the end comes later as events.
    virtual void Navigate(const QString& address) = 0;
    // The name of the page shown: its title, or its address when it has none.
    virtual Outcome<QString> LocationName() const = 0;
    // The address of the page shown.
    virtual Outcome<QString> LocationURL() const = 0;
    // True while a load is in progress.
    virtual bool Busy() const = 0;
    // What is known of the load whose end DownloadComplete reports, read while it is handled.
    virtual LoadReport lastLoad() const { return {}; }
    // Whether the engine keeps an HTTP cache: off, every view requests the page and its
    // resources as a first-time visitor does.
    virtual void setCacheEnabled(bool) {}

    double Top() const;
    double Width() const;
    double Height() const;
    bool setTop(double twips);
    bool setWidth(double twips);
    bool setHeight(double twips);

signals:
    // A load has ended, whatever its outcome.
    void DownloadComplete();
    // The main frame's navigation has committed.
    void NavigateComplete2();
    // A load that had not ended was replaced by a new one: it never ends.
    void loadCutOff(const LoadReport& report);
};
