#pragma once

#include "board/web/websnapshot.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The meeting point of the board's thread, which publishes, and the
// server's, which reads: the latest snapshot and a bounded log of events
// that every open event stream reads at its own pace. A stream with
// nothing to read is parked and woken at the next event; one that falls
// behind the log (a client that stopped reading) is ended, and the
// client's reconnection starts it again from a snapshot. Nothing here
// waits for a client.
class WebHub {
public:
    struct Limits {
        int maxStreams = 200;
        int maxEvents = 256;                    // events kept for slow streams
        qsizetype maxLogBytes = 32 * 1024 * 1024; // and their bytes at most
    };
    struct Stream;

    WebHub();
    explicit WebHub(Limits limits);
    ~WebHub();

    // The board's side.
    void Publish(std::shared_ptr<const WebSnapshot> snapshot, QByteArray event);
    // Adds an event (a keep-alive comment) without a new snapshot.
    void PublishEvent(QByteArray event);
    // Ends every stream and wakes the parked ones; no stream opens after.
    void Shutdown();

    // The server's side.
    std::shared_ptr<const WebSnapshot> Snapshot() const;
    // A new stream starting from the current snapshot; nullptr when
    // maxStreams are open or the hub is shut down.
    Stream *Open(void *cookie);
    void Close(Stream *stream);
    // Copies what the stream has next into buf. 0: nothing now, and park
    // has been called under the hub's lock (the server suspends the
    // connection there); the wake function is called for it at the next
    // event. -1: the stream has ended.
    long Read(Stream *stream, char *buf, size_t max, const std::function<void(void *cookie)> &park);
    // Called under the hub's lock with a parked stream's cookie.
    void SetWake(std::function<void(void *cookie)> wake);

    // Whether Open would give a stream now.
    bool HasRoom() const;
    int OpenStreams() const;
    std::uint64_t EventCount() const;

private:
    void AppendLocked(QByteArray event);
    void WakeLocked();

    Limits limits_;
    mutable std::mutex mutex_;
    std::shared_ptr<const WebSnapshot> snapshot_;
    std::deque<QByteArray> log_;
    qsizetype logBytes_ = 0;
    std::uint64_t firstSeq_ = 0; // sequence number of log_.front()
    std::uint64_t nextSeq_ = 0;  // of the next event published
    std::vector<Stream *> streams_;
    std::function<void(void *)> wake_;
    bool shutDown_ = false;
};
