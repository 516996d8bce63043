#pragma once

#include "browser.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

// A browser that loads nothing: it records what it was asked to load and raises its events
// when the test says so. As the engine's page does, a navigation closes the load it has open
// first: one that has ended and waits for its picture with its own outcome, any other cut off.
// Once the run has ended, nothing more loads.
// A closed load's line follows at once, unless the test holds lines back.
class FakeBrowser final : public Browser {
    Q_OBJECT
public:
    void Navigate(const QString& address) override {
        closeOpen(QStringLiteral("next step"));
        if (m_over) {
            return; // closing the load before it ended the run
        }
        navigations.append(address);
        LoadRecord record;
        record.address = address;
        m_open = record;
        m_openEnded = false;
    }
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
    void endRun() override {
        ++endRuns;
        m_over = true;
        closeOpen(QStringLiteral("run ended"));
    }
    void flushLines() override { releaseLines(); }

    // The page `address` named `title` has committed and finished loading.
    void finish(const QString& address, const QString& title) {
        url = address;
        name = title;
        emit NavigateComplete2();
        end();
    }
    // The load of the page shown closes with `outcome`.
    void end(LoadOutcome outcome = LoadOutcome::ok, qint64 ms = 10) {
        m_open.reset();
        close(ended(outcome, ms, {}));
    }
    // The open load has ended and waits for its picture, with figures read at its end: it
    // closes at the next navigation, or when picture() says the picture came.
    void endAwaitingPicture(LoadOutcome outcome, qint64 ms, std::optional<double> lcpMs = {}) {
        m_open = ended(outcome, ms, lcpMs);
        m_openEnded = true;
    }
    void picture() {
        if (m_open && m_openEnded) {
            const LoadRecord record = *m_open;
            m_open.reset();
            close(record);
        }
    }
    // The lines held back go out, with the page's final figures where given.
    void releaseLines(std::optional<double> lcpMs = {}, std::optional<double> cls = {}) {
        const QList<LoadRecord> lines = std::exchange(held, {});
        for (LoadRecord line : lines) {
            if (lcpMs) {
                line.lcpMs = lcpMs;
            }
            if (cls) {
                line.cls = cls;
            }
            emit lineReady(line);
        }
    }

    QStringList navigations;
    QString name;
    QString url;
    bool busy = false;
    int endRuns = 0;
    std::optional<Failure> nameFailure;
    std::optional<Failure> urlFailure;
    bool holdLines = false; // lines wait for releaseLines()
    QList<LoadRecord> held; // closed loads whose lines wait

private:
    LoadRecord ended(LoadOutcome outcome, qint64 ms, std::optional<double> lcpMs) const {
        LoadRecord record;
        record.address = m_open ? m_open->address : url;
        record.outcome = outcome;
        record.ms = ms;
        record.lcpMs = lcpMs;
        return record;
    }
    void closeOpen(const QString& why) {
        if (!m_open) {
            return;
        }
        LoadRecord record = *m_open;
        m_open.reset();
        if (!m_openEnded) {
            record.outcome = LoadOutcome::cutOff;
            record.error = why;
        }
        close(record);
    }
    void close(const LoadRecord& record) {
        held.append(record);
        emit loadClosed(record);
        if (!holdLines) {
            releaseLines();
        }
    }

    std::optional<LoadRecord> m_open;
    bool m_openEnded = false;
    bool m_over = false; // the run has ended: nothing more loads
};
