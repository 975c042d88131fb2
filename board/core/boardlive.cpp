#include "board/core/boardlive.h"

#include "common/clock.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/sharedir.h"

#include <algorithm>

// What runs on the poll's thread: nothing of it is touched elsewhere.
struct BoardLive::Worker {
    Worker(const QString &dir, BoardPoller::Reader reader) : dir(dir), poller(NativePath(dir), std::move(reader)) {}

    QString dir;
    bool pinned = false;
    BoardPoller poller;
};

BoardLive::BoardLive(const QString &dir, int intervalMs, QObject *parent, BoardPoller::Reader reader)
    : QObject(parent), dir_(dir), intervalMs_(intervalMs), workerContext_(new QObject),
      worker_(std::make_unique<Worker>(dir, std::move(reader)))
{
    // The batches are queued to this thread as they come; the pointer
    // stays good while the thread runs, which the destructor waits out.
    worker_->poller.SetBatches([this](std::vector<BoardRow> rows) {
        auto batch = std::make_shared<std::vector<BoardRow>>(std::move(rows));
        QMetaObject::invokeMethod(this, [this, batch] { TakeRows(std::move(*batch)); }, Qt::QueuedConnection);
    });
    thread_.setObjectName(QStringLiteral("board poll"));
    workerContext_->moveToThread(&thread_);
    thread_.start();

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BoardLive::PollNow);
    timer_.start(intervalMs_);
    // A burst of notices (a rename is several) makes one poll.
    hintDelay_.setSingleShot(true);
    hintDelay_.setInterval(50);
    connect(&hintDelay_, &QTimer::timeout, this, &BoardLive::PollNow);
}

BoardLive::~BoardLive()
{
    // A poll under way ends first; what it posted here goes with this
    // object.
    thread_.quit();
    thread_.wait();
    delete workerContext_;
}

void BoardLive::PollNow()
{
    if (running_) {
        again_ = true;
        return;
    }
    StartPoll();
}

void BoardLive::StartPoll()
{
    running_ = true;
    again_ = false;
    timer_.stop();
    Worker *worker = worker_.get();
    QMetaObject::invokeMethod(
        workerContext_,
        [this, worker] {
            QElapsedTimer took;
            took.start();
            // The share is the directory dir led to at the first poll that
            // found it; the poller's look then refuses any other.
            if (!worker->pinned && !worker->dir.isEmpty())
                worker->pinned = PinShare(worker->dir) == 0;
            auto result = std::make_shared<PollResult>(worker->poller.Poll());
            const qint64 ms = took.elapsed();
            QMetaObject::invokeMethod(
                this, [this, result, ms] { TakePoll(std::move(*result), ms); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BoardLive::TakeRows(std::vector<BoardRow> rows)
{
    PollResult part;
    part.ok = true;
    part.upserts = std::move(rows);
    model_.Apply(std::move(part), Now());
    emit rowsRead();
}

void BoardLive::TakePoll(PollResult result, qint64 durationMs)
{
    const QDateTime now = Now();
    readable_ = result.ok;
    error_ = result.error;
    if (result.ok)
        model_.Apply(std::move(result), now);
    model_.Refresh(now);
    lastPoll_ = now;
    ++polls_;
    running_ = false;
    timer_.start(int(std::max<qint64>(intervalMs_, 2 * durationMs)));
    WatchHint();
    if (again_)
        StartPoll();
    emit polled();
}

QString BoardLive::Notice() const
{
    return !readable_ && error_ == ShareReplaced ? ShareReplacedText : QString();
}

void BoardLive::SetChangeHints(bool on)
{
    hints_ = on;
    WatchHint();
}

void BoardLive::WatchHint()
{
    if (!readable_ || !hints_) {
        watcher_.reset();
        return;
    }
    if (watcher_)
        return;
    watcher_ = std::make_unique<QFileSystemWatcher>();
    if (!watcher_->addPath(dir_)) {
        watcher_.reset();
        return;
    }
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this] { hintDelay_.start(); });
}
