#pragma once

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

// The server's book of its connections, so that no client holds the
// server from the others: a request must be whole within a time of its
// connection (or of the answer before it on the same connection), else
// the connection is ended, however its bytes trickle in; one address
// holds only so many connections that are not event streams; and event
// streams never take the last connections, kept for the page and its
// JSON. Called on the server's thread; the ending runs on a thread of its
// own, which sleeps while no request is on its way.
class WebGuard {
public:
    struct Limits {
        unsigned connections = 4096;  // in all
        unsigned perAddress = 512;    // of one address, event streams apart
        unsigned streamReserve = 256; // never taken by event streams
        unsigned wholeWithinMs = 10000;
    };
    struct Connection;

    explicit WebGuard(Limits limits);
    ~WebGuard();

    // Whether a new connection from address may come in.
    bool Admits(const QByteArray &address) const;
    // A connection came in; timed from now.
    Connection *Opened(qintptr socket, QByteArray address, QByteArray local);
    // Its request is whole: no longer timed.
    void Whole(Connection *connection);
    // Its answer has gone; the next request on it is timed from now.
    void Answered(Connection *connection);
    // Whether it may become an event stream beside the reserve.
    bool RoomForStream() const;
    // It carries an event stream now: counted apart from its address.
    void Streaming(Connection *connection);
    void Closed(Connection *connection);

    const QByteArray &Local(const Connection *connection) const;
    // Connections ended for a request not whole in time; for tests.
    int Ended() const;

private:
    struct Count {
        unsigned requests = 0;
        unsigned streams = 0;
    };
    using Clock = std::chrono::steady_clock;

    void TimeLocked(Connection *connection);
    void UntimeLocked(Connection *connection);
    void Watch();

    Limits limits_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::list<Connection *> timed_; // by deadline, as they were timed
    QHash<QByteArray, Count> perAddress_;
    unsigned open_ = 0;
    int ended_ = 0;
    bool stop_ = false;
    std::thread watch_;
};
