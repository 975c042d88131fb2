/*
 * Keeps the latest snapshot and a log of numbered events under one mutex, and lets each stream
 * read them piece by piece. Publish changes snapshot and log in one locked step, and Open takes
 * its start and its next number in another, so no event slips in between. Read parks a stream that
 * has caught up, and the next Publish or Shutdown wakes it.
 */
#include "board/web/webhub.h"

#include <algorithm>
#include <cstring>

struct WebHub::Stream {
    void *cookie = nullptr;
    // The snapshot's start, shared with the streams opened meanwhile, then
    // the events one by one: what is being sent.
    std::shared_ptr<const QByteArray> start;
    QByteArray pending;
    // Bytes already read of start or, once that is dropped, of pending.
    qsizetype offset = 0;
    std::uint64_t next = 0;   // the event after pending
    bool parked = false;
    bool ended = false;
};

WebHub::WebHub() : WebHub(Limits{}) {}

WebHub::WebHub(Limits limits) : limits_(limits), snapshot_(std::make_shared<WebSnapshot>(std::vector<WebRow>{}, QString(), false)) {}

WebHub::~WebHub()
{
    for (Stream *s : streams_)
        delete s;
}

void WebHub::SetWake(std::function<void(void *)> wake)
{
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

std::shared_ptr<const WebSnapshot> WebHub::Snapshot() const
{
    std::lock_guard lock(mutex_);
    return snapshot_;
}

void WebHub::AppendLocked(QByteArray event)
{
    logBytes_ += event.size();
    log_.push_back(std::move(event));
    ++nextSeq_;
    // The newest event stays even if it alone is over the byte limit. firstSeq_ moves with each
    // one dropped, so firstSeq_ + log_.size() stays equal to nextSeq_.
    while (log_.size() > 1 && (int(log_.size()) > limits_.maxEvents || logBytes_ > limits_.maxLogBytes)) {
        logBytes_ -= log_.front().size();
        log_.pop_front();
        ++firstSeq_;
    }
}

void WebHub::WakeLocked()
{
    for (Stream *s : streams_) {
        if (!s->parked)
            continue;
        // Cleared first, so each parking gets one wake. The callback runs with the mutex held and
        // must not call back into the hub.
        s->parked = false;
        if (wake_)
            wake_(s->cookie);
    }
}

void WebHub::Publish(std::shared_ptr<const WebSnapshot> snapshot, QByteArray event)
{
    std::lock_guard lock(mutex_);
    if (snapshot)
        snapshot_ = std::move(snapshot);
    if (!event.isEmpty())
        AppendLocked(std::move(event));
    WakeLocked();
}

void WebHub::PublishEvent(QByteArray event)
{
    Publish(nullptr, std::move(event));
}

void WebHub::Shutdown()
{
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    for (Stream *s : streams_)
        s->ended = true;
    WakeLocked();
}

WebHub::Stream *WebHub::Open(void *cookie)
{
    std::lock_guard lock(mutex_);
    if (shutDown_ || int(streams_.size()) >= limits_.maxStreams)
        return nullptr;
    auto *s = new Stream;
    s->cookie = cookie;
    s->start = snapshot_->StreamStart();
    s->next = nextSeq_;
    streams_.push_back(s);
    return s;
}

void WebHub::Close(Stream *stream)
{
    if (!stream)
        return;
    std::lock_guard lock(mutex_);
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
    delete stream;
}

long WebHub::Read(Stream *s, char *buf, size_t max, const std::function<void(void *)> &park)
{
    std::lock_guard lock(mutex_);
    if (s->ended)
        return -1;
    // The current piece is used up, so the next event is fetched; a fresh stream goes through its
    // start first.
    if (s->offset >= (s->start ? *s->start : s->pending).size()) {
        s->start.reset();
        s->pending.clear();
        s->offset = 0;
        if (s->next < firstSeq_) {
            // Fell behind what is kept: the client starts again afresh.
            s->ended = true;
            return -1;
        }
        if (s->next >= nextSeq_) {
            s->parked = true;
            park(s->cookie);
            return 0;
        }
        // With firstSeq_ 10 and next 12 this takes entry 2. The copy keeps the bytes alive if the
        // log drops the event before they are all read.
        s->pending = log_[size_t(s->next - firstSeq_)];
        ++s->next;
    }
    const QByteArray &sending = s->start ? *s->start : s->pending;
    // A piece may take several calls: 5000 bytes into a buffer of 2000 go as 2000, 2000 and 1000.
    const size_t n = std::min(max, size_t(sending.size() - s->offset));
    std::memcpy(buf, sending.constData() + s->offset, n);
    s->offset += qsizetype(n);
    return long(n);
}

bool WebHub::HasRoom() const
{
    std::lock_guard lock(mutex_);
    return !shutDown_ && int(streams_.size()) < limits_.maxStreams;
}

int WebHub::OpenStreams() const
{
    std::lock_guard lock(mutex_);
    return int(streams_.size());
}

std::uint64_t WebHub::EventCount() const
{
    std::lock_guard lock(mutex_);
    return nextSeq_;
}
