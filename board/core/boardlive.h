#pragma once

#include "board/core/boardmodel.h"
#include "board/core/boardpoller.h"
#include "os/changenotice.h"

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>
#include <optional>

// Keeps a BoardModel current with its directory: a poll every interval,
// and on a local disk the change notice's names looked at again at once,
// also while a poll runs (a network share sends none for other clients,
// so the poll is what counts). A notice that lost count, or of the
// directory itself, brings a whole poll instead.
//
// The poll runs on a thread of its own: on a share every file's look is a
// round trip, and the window must answer meanwhile. The poller lives only
// there; each finished poll comes back to this object's thread and is
// applied in one step, the first poll's rows also in batches as they are
// read. The next poll starts the interval after the end of the last, and
// no sooner than twice its length (the first poll's aside: it reads every
// file), so that a slow share is not polled back to back.
class BoardLive : public QObject {
    Q_OBJECT

public:
    // reader: how the poller reads a file (a test's stand-in), else the
    // real read.
    BoardLive(const QString &dir, int intervalMs, QObject *parent = nullptr, BoardPoller::Reader reader = {});
    ~BoardLive() override;

    BoardModel *Model() { return &model_; }
    // As the person names it: "\" between the names on Windows, a UNC
    // path's leading "\\" included.
    QString Directory() const { return QDir::toNativeSeparators(dir_); }

    // Whether a local disk's change notices may hasten a look (on by
    // default); off, only the poll sees changes, as on a network share.
    void SetChangeHints(bool on);

    // Asks for a poll now; also what the timer does. Asked while one runs,
    // one more follows it.
    void PollNow();
    // Whether a poll asked for has not been applied yet (a look at a
    // notice's names included).
    bool Polling() const { return running_ || again_ || peeking_; }
    // Before the first poll's end, in the window's status line.
    bool Loading() const { return polls_ == 0; }

    // The state of the last poll.
    bool DirectoryReadable() const { return readable_; }
    int LastError() const { return error_; }
    // What the board says of the last poll's failure where it is more than
    // a directory that cannot be read: the share replaced. Empty else.
    QString Notice() const;
    QDateTime LastPoll() const { return lastPoll_; }
    // The whole polls; the looks at a notice's names are not counted.
    int PollCount() const { return polls_; }

signals:
    // A poll's result is applied, or a look's at a change notice's names
    // (PollCount tells them apart).
    void polled();
    // Rows of the first poll are applied before its end.
    void rowsRead();

private:
    struct Worker;
    void StartPoll();
    void TakeRows(std::vector<BoardRow> rows);
    void TakePoll(PollResult result, qint64 durationMs);
    void ApplySome();
    void FinishPoll(PollResult result, qint64 durationMs);
    void WatchHint();
    void Noticed(ChangeNews news);
    void TakeNotices();
    void StartNamesPoll();
    void FinishNamesPoll(PollResult result);
    void StartPeek();
    void FinishPeek(PollResult result);
    void StartNext();

    QString dir_;
    int intervalMs_;
    BoardModel model_;
    QThread thread_;
    QObject *workerContext_; // on thread_: where the worker's calls run
    std::unique_ptr<Worker> worker_; // used on thread_ alone
    QTimer timer_;
    QTimer hintDelay_;
    std::unique_ptr<ChangeNotice> notice_;
    bool hints_ = true;
    // What notices told since the last look: names, or everything.
    QSet<QByteArray> noticed_;
    bool noticedAll_ = false;
    // While a whole poll runs (a quarter of a second at 100,000 files, on
    // a share seconds), a notice's names are looked at beside it at once,
    // one look at a time, and again after it; these not yet.
    QSet<QByteArray> toPeek_;
    QThreadPool peekPool_;
    bool peeking_ = false;
    bool full_ = false; // the poll running is a whole one
    // A batch is on its way here or being applied: the worker keeps its
    // rows until it is done.
    std::atomic<bool> batchQueued_{false};
    std::atomic<bool> ending_{false};
    // The first poll's rows not applied yet, and its end behind them.
    std::vector<BoardRow> pending_;
    std::optional<PollResult> end_;
    qint64 endMs_ = 0;
    bool applying_ = false;
    double stepRowMs_ = 0; // what a row cost in the last step
    bool running_ = false;
    bool again_ = false;
    bool hinted_ = false; // a change notice asked for the poll to come
    bool readable_ = false;
    int error_ = 0;
    QDateTime lastPoll_;
    int polls_ = 0;
};

// How long the change notices of a moment are gathered before their names
// are looked at: a replace's several notices come within a millisecond.
constexpr int NoticeGatherMs = 5;

// How long after a poll's end the next one starts: the interval, and no
// sooner than twice that poll's length, so that a slow share is polled at
// most a third of the time; five times where the directory's stamp tells
// nothing and every poll lists it (a sixth of the time).
int NextPollMs(int intervalMs, qint64 lastPollMs, bool stampTells);
