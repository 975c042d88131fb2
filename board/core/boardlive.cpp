#include "board/core/boardlive.h"

#include "common/clock.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/sharedir.h"

BoardLive::BoardLive(const QString &dir, int intervalMs, QObject *parent)
    : QObject(parent), dir_(dir), poller_(NativePath(dir))
{
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, &BoardLive::PollNow);
    timer_.start();
    // A burst of notices (a rename is several) makes one poll.
    hintDelay_.setSingleShot(true);
    hintDelay_.setInterval(50);
    connect(&hintDelay_, &QTimer::timeout, this, &BoardLive::PollNow);
}

void BoardLive::PollNow()
{
    // The share is the directory dir_ led to at the first poll that found
    // it; the poller's look then refuses any other.
    if (!pinned_ && !dir_.isEmpty())
        pinned_ = PinShare(dir_) == 0;
    PollResult result = poller_.Poll();
    const QDateTime now = Now();
    readable_ = result.ok;
    error_ = result.error;
    if (result.ok)
        model_.Apply(std::move(result), now);
    model_.Refresh(now);
    lastPoll_ = now;
    ++polls_;
    WatchHint();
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
