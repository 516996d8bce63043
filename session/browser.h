#pragma once

#include "failure.h"
#include "loadrecord.h"

#include <QObject>
#include <QString>

// What a session uses of its browser: the engine's page, or a fake in the tests. Every load the
// browser makes, whether the program asked for it or the page started it itself, is closed
// exactly once and comes out as one record.
class Browser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts loading the address and returns at once; the load under way, if any, is closed
    // first. A text that makes no address loads nothing.
    virtual void Navigate(const QString& address) = 0;
    // The name of the page shown: its title, or its address when it has none.
    virtual Outcome<QString> LocationName() const = 0;
    // The address of the page shown.
    virtual Outcome<QString> LocationURL() const = 0;
    // True while a load is open.
    virtual bool Busy() const = 0;
    // Whether the engine keeps an HTTP cache: off, every view requests the page and its
    // resources as a first-time visitor does. Taken at the next navigation.
    virtual void setCacheEnabled(bool) {}
    // The run ends: the load under way, if any, is closed now, and the page is left: the lines
    // still waiting for its final figures follow when these are read (a second at most).
    virtual void endRun() {}
    // Every line still waiting for its final figures goes out now, with the figures it has.
    virtual void flushLines() {}

signals:
    // The main frame's navigation has committed: the page shown is another.
    void NavigateComplete2();
    // A load has closed: ended (ok, http-error, failed) or cut off. Its line follows.
    void loadClosed(const LoadRecord& record);
    // The record of a load that closed is final: its results line, once the page is left (the
    // next navigation, the page's own, the end of the run), with the page's figures read then
    // and the times and outcome of the close. One for each loadClosed, in the same order.
    void lineReady(const LoadRecord& record);
};
