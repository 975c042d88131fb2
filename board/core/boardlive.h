#pragma once

#include "board/core/boardmodel.h"
#include "board/core/boardpoller.h"

#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

#include <memory>

// Keeps a BoardModel current with its directory: a poll every interval,
// and on a local disk a change notice as a hint to poll sooner (a network
// share sends none for other clients, so the poll is what counts).
class BoardLive : public QObject {
    Q_OBJECT

public:
    BoardLive(const QString &dir, int intervalMs, QObject *parent = nullptr);

    BoardModel *Model() { return &model_; }
    // As the person names it: "\" between the names on Windows, a UNC
    // path's leading "\\" included.
    QString Directory() const { return QDir::toNativeSeparators(dir_); }

    // Whether a local disk's change notices may hasten a poll (on by
    // default); off, only the poll sees changes, as on a network share.
    void SetChangeHints(bool on);

    // Polls now; also what the timer does.
    void PollNow();

    // The state of the last poll.
    bool DirectoryReadable() const { return readable_; }
    int LastError() const { return error_; }
    // What the board says of the last poll's failure where it is more than
    // a directory that cannot be read: the share replaced. Empty else.
    QString Notice() const;
    QDateTime LastPoll() const { return lastPoll_; }
    int PollCount() const { return polls_; }

signals:
    void polled();

private:
    void WatchHint();

    QString dir_;
    BoardModel model_;
    BoardPoller poller_;
    QTimer timer_;
    QTimer hintDelay_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    bool hints_ = true;
    bool pinned_ = false;
    bool readable_ = false;
    int error_ = 0;
    QDateTime lastPoll_;
    int polls_ = 0;
};
