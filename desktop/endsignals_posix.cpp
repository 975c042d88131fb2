/*
 * Brings signals from the handler to the event loop through a pipe. OnSignal writes a byte; the
 * notifier on the read end wakes, drains the pipe and calls onSignal_. The pipe and the saved
 * handlers are file-wide, since a signal handler is given no object, so one instance can be armed
 * at a time.
 */
#include "desktop/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler may only write to it, the loop reads it.
int pipeEnds[2] = {-1, -1};
struct sigaction before[3];

void OnSignal(int)
{
    // The handler may interrupt code that is about to read errno, so write must not change it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

EndSignals::EndSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), onSignal_(std::move(onSignal))
{
    if (pipeEnds[0] >= 0)
        return;
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Signals that came before the loop ran share one onSignal_ call.
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        if (onSignal_)
            onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(Signals[i], nullptr, &before[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (before[i].sa_handler != SIG_IGN)
            ::sigaction(Signals[i], &action, nullptr);
    }
}

EndSignals::~EndSignals()
{
    if (!notifier_)
        return;
    // Handlers go back first; otherwise a signal could write to a closed pipe.
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &before[i], nullptr);
    delete notifier_;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
