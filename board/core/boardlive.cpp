#include "board/core/boardlive.h"

#include "board/core/boardrow.h"
#include "common/clock.h"
#include "os/errortext.h"
#include "os/nativepath.h"
#include "os/sharedir.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <limits>

// What runs on the poll's thread: nothing of it is touched elsewhere.
struct BoardLive::Worker {
    Worker(const QString &dir, BoardPoller::Reader reader, const std::atomic<bool> *ending)
        : dir(dir), poller(NativePath(dir), Ending(std::move(reader), ending))
    {
    }

    // While the board ends, a poll under way reads nothing more: on a share
    // its reads would hold the end up for seconds.
    static BoardPoller::Reader Ending(BoardPoller::Reader reader, const std::atomic<bool> *ending)
    {
        if (!reader)
            reader = [](const QByteArray &path, qint64 maxBytes) { return ReadRegularFile(path, maxBytes); };
        return [reader = std::move(reader), ending](const QByteArray &path, qint64 maxBytes) {
            if (ending->load())
                return ReadResult{ReadOutcome::Unreadable, {}, false, ECANCELED, {}};
            return reader(path, maxBytes);
        };
    }

    QString dir;
    bool pinned = false;
    BoardPoller poller;
};

BoardLive::BoardLive(const QString &dir, int intervalMs, QObject *parent, BoardPoller::Reader reader)
    : QObject(parent), dir_(dir), intervalMs_(intervalMs), workerContext_(new QObject),
      worker_(std::make_unique<Worker>(dir, std::move(reader), &ending_))
{
    // One batch at a time on its way here: while this thread applies one,
    // the next grows, and the event loop runs between them. The pointer
    // stays good while the thread runs, which the destructor waits out.
    worker_->poller.SetBatches([this](std::vector<BoardRow> &rows) {
        if (batchQueued_.exchange(true))
            return false;
        auto batch = std::make_shared<std::vector<BoardRow>>(std::move(rows));
        QMetaObject::invokeMethod(this, [this, batch] { TakeRows(std::move(*batch)); }, Qt::QueuedConnection);
        return true;
    });
    peekPool_.setMaxThreadCount(1);
    thread_.setObjectName(QStringLiteral("board poll"));
    workerContext_->moveToThread(&thread_);
    thread_.start();

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &BoardLive::PollNow);
    timer_.start(intervalMs_);
    // The notices of a moment make one look: a writer's replace is several,
    // and colleagues' writes come in bursts. From the first notice, so that
    // a steady stream of them cannot put the look off.
    hintDelay_.setSingleShot(true);
    hintDelay_.setTimerType(Qt::PreciseTimer);
    hintDelay_.setInterval(NoticeGatherMs);
    connect(&hintDelay_, &QTimer::timeout, this, &BoardLive::TakeNotices);
}

BoardLive::~BoardLive()
{
    // A poll under way ends first, reading nothing more; what it posted
    // here goes with this object.
    ending_ = true;
    thread_.quit();
    thread_.wait();
    peekPool_.waitForDone();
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
    full_ = true;
    // Its listing comes after everything told; names told are still looked
    // at beside it, not only at its end.
    noticedAll_ = false;
    timer_.stop();
    Worker *worker = worker_.get();
    const BoardPoller::Look look = hinted_ ? BoardPoller::Look::List : BoardPoller::Look::Gated;
    hinted_ = false;
    QMetaObject::invokeMethod(
        workerContext_,
        [this, worker, look] {
            QElapsedTimer took;
            took.start();
            // The share is the directory dir led to at the first poll that
            // found it; the poller's look then refuses any other.
            if (!worker->pinned && !worker->dir.isEmpty())
                worker->pinned = PinShare(worker->dir) == 0;
            auto result = std::make_shared<PollResult>(worker->poller.Poll(look));
            const qint64 ms = took.elapsed();
            QMetaObject::invokeMethod(
                this, [this, result, ms] { TakePoll(std::move(*result), ms); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    if (!toPeek_.isEmpty() && !peeking_ && !hintDelay_.isActive())
        StartPeek();
}

void BoardLive::TakeRows(std::vector<BoardRow> rows)
{
    pending_.insert(pending_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (!applying_)
        ApplySome();
}

void BoardLive::TakePoll(PollResult result, qint64 durationMs)
{
    // The first poll's rows go the way of its batches; a later poll's
    // result is applied whole.
    if (polls_ == 0 && result.ok) {
        pending_.insert(pending_.end(), std::make_move_iterator(result.upserts.begin()),
                        std::make_move_iterator(result.upserts.end()));
        result.upserts.clear();
    }
    end_ = std::move(result);
    endMs_ = durationMs;
    if (!applying_)
        ApplySome();
}

// The first poll's rows a few at a time, for some milliseconds at a
// time, the event loop running between them: a sorted table takes its new
// rows one by one, each at a cost that grows with the table, and a large
// batch at once would hold the window up.
void BoardLive::ApplySome()
{
    constexpr int PassMs = 12;
    applying_ = false;
    QElapsedTimer pass;
    pass.start();
    while (!pending_.empty()) {
        // Steps of about half a pass, as the last step's cost says; each
        // step has a cost of its own besides its rows', so not too small.
        const size_t step = std::clamp<size_t>(size_t(PassMs * 0.5 / std::max(stepRowMs_, 1e-4)), 50, 5000);
        PollResult part;
        part.ok = true;
        const size_t from = pending_.size() > step ? pending_.size() - step : 0;
        part.upserts.assign(std::make_move_iterator(pending_.begin() + std::ptrdiff_t(from)),
                            std::make_move_iterator(pending_.end()));
        pending_.resize(from);
        QElapsedTimer took;
        took.start();
        const double rows = double(part.upserts.size());
        model_.Apply(std::move(part), Now());
        stepRowMs_ = double(took.nsecsElapsed()) / 1e6 / rows;
        if (pending_.empty() || pass.elapsed() >= PassMs) {
            // The last rows of a poll that ends now are told with its end.
            if (!pending_.empty() || !end_)
                emit rowsRead();
            break;
        }
    }
    if (!pending_.empty()) {
        applying_ = true;
        QMetaObject::invokeMethod(this, &BoardLive::ApplySome, Qt::QueuedConnection);
        return;
    }
    if (end_) {
        PollResult result = std::move(*end_);
        end_.reset();
        FinishPoll(std::move(result), endMs_);
    }
    batchQueued_ = false;
}

void BoardLive::FinishPoll(PollResult result, qint64 durationMs)
{
    const QDateTime now = Now();
    readable_ = result.ok;
    error_ = result.error;
    const bool stampTells = result.stampTells;
    if (result.ok)
        model_.Apply(std::move(result), now);
    model_.Refresh(now);
    lastPoll_ = now;
    // The first poll reads every file, once: the pace is the later polls'.
    timer_.start(NextPollMs(intervalMs_, polls_ == 0 ? 0 : durationMs, stampTells));
    ++polls_;
    running_ = false;
    WatchHint();
    StartNext();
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
        notice_.reset();
        noticed_.clear();
        toPeek_.clear();
        noticedAll_ = false;
        hintDelay_.stop();
        return;
    }
    // A watch ends when its directory goes: a poll that reads it again
    // watches it anew.
    if (notice_ && notice_->Watching())
        return;
    notice_ = std::make_unique<ChangeNotice>(NativePath(dir_), [this](ChangeNews news) { Noticed(std::move(news)); });
    if (!notice_->Watching())
        notice_.reset();
}

void BoardLive::Noticed(ChangeNews news)
{
    noticedAll_ = noticedAll_ || news.everything;
    for (QByteArray &name : news.names) {
        if (IsStatusFileName(name)) {
            noticed_.insert(name);
            toPeek_.insert(std::move(name));
        }
    }
    if ((noticedAll_ || !noticed_.isEmpty()) && !hintDelay_.isActive())
        hintDelay_.start();
}

void BoardLive::TakeNotices()
{
    if (noticedAll_) {
        noticed_.clear();
        noticedAll_ = false;
        // A file written in place keeps the directory's stamp: the poll
        // lists it all the same.
        hinted_ = true;
        PollNow();
        return;
    }
    if (noticed_.isEmpty())
        return;
    if (!running_)
        StartNamesPoll();
    else if (full_ && !peeking_)
        StartPeek();
}

// What was asked for while a poll ran: a whole poll covers the names told
// so far; else the names, once their moment is over.
void BoardLive::StartNext()
{
    if (again_)
        StartPoll();
    else if (!noticed_.isEmpty() && !hintDelay_.isActive())
        StartNamesPoll();
}

void BoardLive::StartNamesPoll()
{
    running_ = true;
    full_ = false;
    auto names = std::make_shared<std::vector<QByteArray>>(noticed_.begin(), noticed_.end());
    noticed_.clear();
    toPeek_.clear();
    Worker *worker = worker_.get();
    QMetaObject::invokeMethod(
        workerContext_,
        [this, worker, names] {
            auto result = std::make_shared<PollResult>(worker->poller.PollNames(*names));
            QMetaObject::invokeMethod(
                this, [this, result] { FinishNamesPoll(std::move(*result)); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BoardLive::FinishNamesPoll(PollResult result)
{
    running_ = false;
    const bool ok = result.ok;
    // The whole poll says what became of the directory.
    if (!ok)
        again_ = true;
    else
        model_.Apply(std::move(result), Now());
    StartNext();
    if (ok)
        emit polled();
}

// The poller's look beside its running poll: it reads only what never
// changes while the poller lives, and the pool is waited out before it
// goes.
void BoardLive::StartPeek()
{
    if (toPeek_.isEmpty())
        return;
    peeking_ = true;
    auto names = std::make_shared<std::vector<QByteArray>>(toPeek_.begin(), toPeek_.end());
    toPeek_.clear();
    const BoardPoller *poller = &worker_->poller;
    peekPool_.start([this, poller, names] {
        auto result = std::make_shared<PollResult>(poller->PeekNames(*names));
        QMetaObject::invokeMethod(this, [this, result] { FinishPeek(std::move(*result)); }, Qt::QueuedConnection);
    });
}

void BoardLive::FinishPeek(PollResult result)
{
    peeking_ = false;
    const bool ok = result.ok;
    if (ok) {
        // The counts the row had; the look after the poll brings new ones.
        for (BoardRow &row : result.upserts) {
            const int r = model_.RowOf(row.fileName);
            if (r >= 0 && model_.Rows()[size_t(r)].name == row.name)
                row.unreadMessages = model_.Rows()[size_t(r)].unreadMessages;
        }
        model_.Apply(std::move(result), Now());
    }
    if (running_ && full_ && !hintDelay_.isActive())
        StartPeek();
    if (ok)
        emit polled();
}

int NextPollMs(int intervalMs, qint64 lastPollMs, bool stampTells)
{
    const qint64 times = stampTells ? 2 : 5;
    return int(std::clamp<qint64>(times * std::min<qint64>(lastPollMs, qint64(1) << 40), intervalMs,
                                  std::numeric_limits<int>::max()));
}
