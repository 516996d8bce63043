#pragma once

#include "browsercontrol.h"

#include <QStringList>

#include <optional>

// A browser control that loads nothing: it records what it was asked to load and raises
// its events when the test says so.
class FakeBrowser final : public BrowserControl {
    Q_OBJECT
public:
    FakeBrowser() { setFocusPolicy(Qt::StrongFocus); }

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

    // The page `address` named `title` has committed and finished loading.
    void finish(const QString& address, const QString& title) {
        url = address;
        name = title;
        emit NavigateComplete2();
        emit DownloadComplete();
    }

    QStringList navigations;
    QString name;
    QString url;
    bool busy = false;
    std::optional<Failure> nameFailure;
    std::optional<Failure> urlFailure;
};
