#include "terminationsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// An interrupt, a request to end, and a terminal that went away (a closed window, a dropped
// ssh session). A hangup that is ignored when the program starts (`nohup`) stays ignored.
constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP};
bool hangupIgnored = false;

// The handler may only write: the signal's number goes down a socket the event loop reads.
int pipeEnds[2] = {-1, -1};

void onSignal(int signal) {
    const int saved = errno;
    const char number = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}
} // namespace

void TerminationSignals::catchEarly() {
    if (pipeEnds[0] >= 0) {
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return; // the signals keep ending the process as they do by default
    }
    struct sigaction hangup = {};
    sigaction(SIGHUP, nullptr, &hangup);
    hangupIgnored = hangup.sa_handler == SIG_IGN;
    for (const int signal : caught) {
        if (signal != SIGHUP || !hangupIgnored) {
            handle(signal, onSignal);
        }
    }
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    catchEarly();
    if (pipeEnds[1] < 0) {
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier) {
        return;
    }
    for (const int signal : caught) {
        handle(signal, signal == SIGHUP && hangupIgnored ? SIG_IGN : SIG_DFL);
    }
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readSignals() {
    char number = 0;
    while (::read(pipeEnds[1], &number, 1) == 1) {
        emit received(number);
    }
}
