#pragma once

#include "board/web/webrow.h"

#include <QByteArray>
#include <QString>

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
    WebSnapshot(std::shared_ptr<const WebRowSet> rows, QString poll, bool ok, QString notice = {},
                bool loading = false);
    WebSnapshot(std::vector<WebRow> rows, QString poll, bool ok, QString notice = {}, bool loading = false);

    const std::vector<WebRow> &Rows() const { return rows_->Rows(); }
    const std::shared_ptr<const WebRowSet> &RowSet() const { return rows_; }
    const QString &Poll() const { return poll_; }
    bool Ok() const { return ok_; }
    // Why the directory could not be read, when the board says why.
    const QString &Notice() const { return notice_; }
    // The board's first look goes on: the rows are those read so far.
    bool Loading() const { return loading_; }
    // The board as /board.json gives it.
    QByteArray Json() const;
    // The same in pieces, the rows' JSON being the row set's own bytes.
    std::vector<QByteArray> JsonPieces() const;
    // The start of every event stream opened on this snapshot: the
    // reconnection delay, then the whole board; built once.
    const QByteArray &StreamStart() const;

private:
    std::shared_ptr<const WebRowSet> rows_;
    QString poll_;
    bool ok_;
    QString notice_;
    bool loading_;
    mutable std::once_flag startOnce_;
    mutable QByteArray start_;
};

// How long a browser waits before it reconnects a dropped stream.
inline constexpr char StreamRetry[] = "retry: 3000\n\n";
