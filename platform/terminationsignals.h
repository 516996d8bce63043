#pragma once

#include <QObject>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP, delivered in the event loop as `received`, so that a run asked
// to stop, or whose terminal went away, ends the way it ends on its own. Only one may exist at
// a time; while it does, those signals no longer end the process by themselves.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on, before any event loop or application object exists: one
    // that comes meanwhile is delivered as soon as a TerminationSignals reads them.
    static void catchEarly();

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};
