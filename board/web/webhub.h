#pragma once

#include "board/web/webrow.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The rows in the page's order, with their JSON and the page's table rows
// built once on first use; shared by every snapshot until a row changes.
class WebRowSet {
public:
    explicit WebRowSet(std::vector<WebRow> rows);

    const std::vector<WebRow> &Rows() const { return rows_; }
    const QByteArray &Json() const;
    const QByteArray &Html() const;

private:
    std::vector<WebRow> rows_;
    mutable std::once_flag jsonOnce_;
    mutable QByteArray json_;
    mutable std::once_flag htmlOnce_;
    mutable QByteArray html_;
};

// What the board's thread hands the server's: the rows and the board's
// last look at the directory. A new look alone makes a new snapshot
// around the same rows.
class WebSnapshot {
public:
    WebSnapshot(std::shared_ptr<const WebRowSet> rows, QString poll, bool ok);
    WebSnapshot(std::vector<WebRow> rows, QString poll, bool ok);

    const std::vector<WebRow> &Rows() const { return rows_->Rows(); }
    const std::shared_ptr<const WebRowSet> &RowSet() const { return rows_; }
    const QString &Poll() const { return poll_; }
    bool Ok() const { return ok_; }
    // The board as /board.json gives it.
    QByteArray Json() const;
    // The start of every event stream opened on this snapshot: the
    // reconnection delay, then the whole board; built once.
    const QByteArray &StreamStart() const;

private:
    std::shared_ptr<const WebRowSet> rows_;
    QString poll_;
    bool ok_;
    mutable std::once_flag startOnce_;
    mutable QByteArray start_;
};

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

// How long a browser waits before it reconnects a dropped stream.
inline constexpr char StreamRetry[] = "retry: 3000\n\n";
