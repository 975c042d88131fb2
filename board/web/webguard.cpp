/*
 * Keeps a record of each connection and runs a thread that ends those whose deadline passes.
 * Opened starts the deadline, Whole lifts it, Answered starts it again, and Closed frees the
 * record, after which its pointer must not be used. One mutex guards the list, the counts and the
 * stop flag.
 */
#include "board/web/webguard.h"

#include "os/socketcontrol.h"

struct WebGuard::Connection {
    qintptr socket = 0;
    QByteArray address;
    QByteArray local;
    bool stream = false;
    bool timed = false;
    std::chrono::steady_clock::time_point deadline;
    // Its place in timed_, valid only while timed is set.
    std::list<Connection *>::iterator at;
};

// The thread uses the other members at once, so watch_ must stay declared last.
WebGuard::WebGuard(Limits limits) : limits_(limits), watch_([this] { Watch(); }) {}

WebGuard::~WebGuard()
{
    {
        // Without the lock, Watch could test the flag, miss the notice and sleep on, and join
        // would not return.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    watch_.join();
}

bool WebGuard::Admits(const QByteArray &address) const
{
    std::lock_guard lock(mutex_);
    return perAddress_.value(address).requests < limits_.perAddress;
}

WebGuard::Connection *WebGuard::Opened(qintptr socket, QByteArray address, QByteArray local)
{
    auto *c = new Connection;
    c->socket = socket;
    c->address = std::move(address);
    c->local = std::move(local);
    std::lock_guard lock(mutex_);
    ++perAddress_[c->address].requests;
    ++open_;
    TimeLocked(c);
    return c;
}

void WebGuard::TimeLocked(Connection *c)
{
    if (c->timed)
        return;
    c->deadline = Clock::now() + std::chrono::milliseconds(limits_.wholeWithinMs);
    c->timed = true;
    // Every deadline is the same time ahead, so the list stays in order.
    timed_.push_back(c);
    c->at = std::prev(timed_.end());
    // With others in the list, the watch already wakes no later than this deadline.
    if (timed_.size() == 1)
        wake_.notify_one();
}

void WebGuard::UntimeLocked(Connection *c)
{
    if (!c->timed)
        return;
    timed_.erase(c->at);
    c->timed = false;
}

void WebGuard::Whole(Connection *c)
{
    if (!c)
        return;
    std::lock_guard lock(mutex_);
    UntimeLocked(c);
}

void WebGuard::Answered(Connection *c)
{
    if (!c)
        return;
    std::lock_guard lock(mutex_);
    if (!c->stream)
        TimeLocked(c);
}

bool WebGuard::RoomForStream() const
{
    std::lock_guard lock(mutex_);
    // With the default limits, 3840 open connections still leave room and 3841 do not.
    return open_ + limits_.streamReserve <= limits_.connections;
}

void WebGuard::Streaming(Connection *c)
{
    if (!c)
        return;
    std::lock_guard lock(mutex_);
    // A second call must not move the count again; Closed picks the count to lower by this flag.
    if (c->stream)
        return;
    c->stream = true;
    Count &count = perAddress_[c->address];
    --count.requests;
    ++count.streams;
}

void WebGuard::Closed(Connection *c)
{
    if (!c)
        return;
    {
        // Under the lock: the watch may end no socket once its number is
        // given back to the system.
        std::lock_guard lock(mutex_);
        UntimeLocked(c);
        auto count = perAddress_.find(c->address);
        if (count != perAddress_.end()) {
            --(c->stream ? count->streams : count->requests);
            if (count->streams == 0 && count->requests == 0)
                perAddress_.erase(count);
        }
        --open_;
    }
    delete c;
}

const QByteArray &WebGuard::Local(const Connection *c) const
{
    static const QByteArray none;
    return c ? c->local : none;
}

int WebGuard::Ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

void WebGuard::Watch()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (timed_.empty()) {
            wake_.wait(lock);
            continue;
        }
        Connection *first = timed_.front();
        // A copy: the connection may close, and be freed, while we wait.
        const Clock::time_point deadline = first->deadline;
        if (Clock::now() < deadline) {
            wake_.wait_until(lock, deadline);
            continue;
        }
        // Off the list first, so it is ended and counted once; the record stays until Closed frees
        // it.
        UntimeLocked(first);
        EndSocketTraffic(first->socket);
        ++ended_;
    }
}
