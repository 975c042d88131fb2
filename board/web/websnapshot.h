#pragma once

#include "board/web/webrow.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

// The rows of a snapshot: each held once, by the publisher and by every
// snapshot that has it, read as WebRows.
class WebRowView {
public:
    using Held = std::vector<std::shared_ptr<const WebRow>>;
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = WebRow;
        using difference_type = std::ptrdiff_t;
        using pointer = const WebRow *;
        using reference = const WebRow &;
        explicit Iterator(Held::const_iterator at) : at_(at) {}
        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        Iterator &operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(at_++); }
        difference_type operator-(const Iterator &other) const { return at_ - other.at_; }
        bool operator==(const Iterator &) const = default;

    private:
        Held::const_iterator at_;
    };

    explicit WebRowView(const Held &rows) : rows_(&rows) {}
    Iterator begin() const { return Iterator(rows_->begin()); }
    Iterator end() const { return Iterator(rows_->end()); }
    size_t size() const { return rows_->size(); }
    bool empty() const { return rows_->empty(); }
    const WebRow &operator[](size_t i) const { return *(*rows_)[i]; }
    const WebRow &back() const { return *rows_->back(); }

private:
    const Held *rows_;
};

// An answer in pieces: what comes before the rows, the rows' bytes, what
// comes after. The rows' bytes are shared by every answer of the same rows
// sent meanwhile.
struct WebPieces {
    std::vector<QByteArray> head;
    std::shared_ptr<const QByteArray> rows;
    std::vector<QByteArray> tail;

    QByteArray Head() const;
    QByteArray Tail() const;
    QByteArray Joined() const { return Head() + *rows + Tail(); }
};

// The rows in the page's order, with their JSON and the page's table rows
// built when an answer needs them. Those bytes are as large as the rows
// again, so they are kept only while some answer holds them; answers sent
// at the same time share them.
class WebRowSet {
public:
    explicit WebRowSet(std::vector<WebRow> rows);
    explicit WebRowSet(WebRowView::Held rows);

    WebRowView Rows() const { return WebRowView(rows_); }
    std::shared_ptr<const QByteArray> Json() const;
    std::shared_ptr<const QByteArray> Html() const;

private:
    WebRowView::Held rows_;
    mutable std::mutex jsonMutex_;
    mutable std::weak_ptr<const QByteArray> json_;
    mutable std::mutex htmlMutex_;
    mutable std::weak_ptr<const QByteArray> html_;
};

// What the board's thread hands the server's: the rows and the board's
// last look at the directory. A new look alone makes a new snapshot
// around the same rows.
class WebSnapshot {
public:
    WebSnapshot(std::shared_ptr<const WebRowSet> rows, QString poll, bool ok, QString notice = {},
                bool loading = false);
    WebSnapshot(std::vector<WebRow> rows, QString poll, bool ok, QString notice = {}, bool loading = false);

    WebRowView Rows() const { return rows_->Rows(); }
    const std::shared_ptr<const WebRowSet> &RowSet() const { return rows_; }
    const QString &Poll() const { return poll_; }
    bool Ok() const { return ok_; }
    // Why the directory could not be read, when the board says why.
    const QString &Notice() const { return notice_; }
    // The board's first look goes on: the rows are those read so far.
    bool Loading() const { return loading_; }
    // The board as /board.json gives it.
    QByteArray Json() const;
    // The same in pieces, the rows' JSON being the row set's.
    WebPieces JsonPieces() const;
    // The start of every event stream opened on this snapshot: the
    // reconnection delay, then the whole board; shared like the rows'
    // bytes by the streams that open meanwhile.
    std::shared_ptr<const QByteArray> StreamStart() const;

private:
    std::shared_ptr<const WebRowSet> rows_;
    QString poll_;
    bool ok_;
    QString notice_;
    bool loading_;
    mutable std::mutex startMutex_;
    mutable std::weak_ptr<const QByteArray> start_;
};

// How long a browser waits before it reconnects a dropped stream.
inline constexpr char StreamRetry[] = "retry: 3000\n\n";
