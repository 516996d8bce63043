#pragma once

#include "browser.h"

#include <QStringList>

#include <optional>

// A browser that loads nothing: it records what it was asked to load and raises its events
// when the test says so.
class FakeBrowser final : public Browser {
    Q_OBJECT
public:
    void Navigate(const QString& address) override { navigations.append(address); }
    Outcome<QString> LocationName() const override {
        if (nameFailure) {
            return *nameFailure;
        }
        return name;
    }
    Outcome<QString> LocationURL() const override {
        if (urlFailure) {
            return *urlFailure;
        }
        return url;
    }
    bool Busy() const override { return busy; }
    void endRun() override { ++endRuns; }

    // The page `address` named `title` has committed and finished loading.
    void finish(const QString& address, const QString& title) {
        url = address;
        name = title;
        emit NavigateComplete2();
        end();
    }
    // The load of the page shown closes with `outcome`.
    void end(LoadOutcome outcome = LoadOutcome::ok, qint64 ms = 10) {
        LoadRecord record;
        record.address = url;
        record.outcome = outcome;
        record.ms = ms;
        emit loadClosed(record);
    }

    QStringList navigations;
    QString name;
    QString url;
    bool busy = false;
    int endRuns = 0;
    std::optional<Failure> nameFailure;
    std::optional<Failure> urlFailure;
};
