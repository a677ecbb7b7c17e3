/*
 * Moves signals from the handler to the event loop: forward() writes a byte, the notifier wakes
 * the loop, and readPending() drains the pipe and emits. The pipe is global because a signal
 * handler is given no object.
 */
#include "LumivexUI/TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace LumivexUI {
namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes the signal's number into this pipe, which the GUI thread reads.
int pipeEnds[2] = {-1, -1};

void forward(int signalNumber) {
    // write() may change errno, which the interrupted code may be about to check.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void setAction(void (*action)(int)) {
    struct sigaction with {};
    with.sa_handler = action;
    sigemptyset(&with.sa_mask);
    with.sa_flags = SA_RESTART;
    for (const int signalNumber : handled) ::sigaction(signalNumber, &with, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return; // the signals keep ending the process at once
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    // Comes last, so the handler is not installed before there is a pipe to write to.
    setAction(forward);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier) return;
    // Comes first, so no handler is left to write into the closed pipe.
    setAction(SIG_DFL);
    delete notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(pipeEnds[0], &byte, 1) == 1) emit received(byte);
}

} // namespace LumivexUI
