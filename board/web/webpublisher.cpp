/*
 * Gathers the model's changes between polls as file names in dirty_ and gone_, and turns them into
 * one snapshot and one update event at each flush. Flush compares the model with order_, the rows
 * as last sent, so repeated or undone changes cost nothing on the wire. A model reset only sets
 * reset_, and the next flush then goes through TakeAll to compare everything. Publish builds the
 * snapshot from order_, which must be complete and sorted by then.
 */
#include "board/web/webpublisher.h"

#include "board/core/boardlive.h"
#include "board/core/boardtime.h"
#include "board/web/webhub.h"
#include "board/web/webjson.h"
#include "board/web/webserver.h"

#include <algorithm>

WebPublisher::WebPublisher(BoardLive *live, WebHub *hub, QObject *parent) : QObject(parent), live_(live), hub_(hub)
{
    BoardModel *model = live_->Model();
    // Changes are kept by file name, since row numbers shift as other rows come and go before the
    // flush.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { Mark(from.row(), to.row()); });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { Mark(first, last); });
    // Taken before the removal: afterwards the model no longer has the row to read its name from.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        const auto &rows = live_->Model()->Rows();
        for (int r = first; r <= last; ++r)
            gone_.insert(rows[size_t(r)].fileName);
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { reset_ = true; });
    connect(live_, &BoardLive::polled, this, [this] {
        // This flush covers the rows the timer was waiting to send.
        loadFlush_.stop();
        Flush();
    });
    // Each flush sorts the page's rows: while the first poll reads, not at
    // every batch.
    loadFlush_.setSingleShot(true);
    loadFlush_.setInterval(LoadFlushMs);
    connect(&loadFlush_, &QTimer::timeout, this, &WebPublisher::Flush);
    // A running timer is left alone. Starting it again at each batch would put the flush off for
    // as long as batches came faster than the interval.
    connect(live_, &BoardLive::rowsRead, this, [this] {
        if (!loadFlush_.isActive())
            loadFlush_.start();
    });

    keepAlive_.setInterval(WebServer::KeepAliveMs);
    // A line that begins with ':' is a comment in an event stream: it keeps the connection in use
    // and raises no event in the page.
    connect(&keepAlive_, &QTimer::timeout, this, [this] { hub_->PublishEvent(QByteArrayLiteral(": alive\n\n")); });
    keepAlive_.start();

    // Rows already in the model gave no signal to this object, so they are taken here.
    TakeAll();
}

void WebPublisher::Mark(int first, int last)
{
    const auto &rows = live_->Model()->Rows();
    for (int r = first; r <= last && r < int(rows.size()); ++r)
        dirty_.insert(rows[size_t(r)].fileName);
}

// Works from the contents, not from signals: files last sent but missing now are gone, and each
// present row is a candidate. Flush drops those that are equal, so a reset to the same rows sends
// none of them.
void WebPublisher::TakeAll()
{
    const BoardModel &model = *live_->Model();
    for (const Entry &e : order_) {
        if (model.RowOf(e.file) < 0)
            gone_.insert(e.file);
    }
    for (const BoardRow &row : model.Rows())
        dirty_.insert(row.fileName);
    // Cleared before Flush, which would otherwise call back here without end.
    reset_ = false;
    Flush();
}

void WebPublisher::Flush()
{
    if (reset_) {
        TakeAll();
        return;
    }
    const BoardModel &model = *live_->Model();
    bool lost = false;
    for (const QByteArray &file : std::as_const(gone_)) {
        if (model.RowOf(file) >= 0)
            dirty_.insert(file); // gone and back within one poll
        else
            lost = true;
    }
    gone_.clear();
    if (dirty_.isEmpty() && !lost) {
        // Published even with no row changed, because the time of the poll has moved on.
        Publish({}, {}, false);
        return;
    }
    // Each entry's row of the board, and where each row of the board is in
    // the page's order: worked out here, not held between polls.
    std::vector<QByteArray> removedIds;
    // The ids are collected before the entries are erased, as they are read from the entries'
    // rows.
    for (Entry &e : order_) {
        e.boardRow = model.RowOf(e.file);
        if (e.boardRow < 0)
            removedIds.push_back(e.row->id);
    }
    const bool removed = !removedIds.empty();
    if (removed)
        std::erase_if(order_, [](const Entry &e) { return e.boardRow < 0; });
    // Built after the erase, so each boardRow left is a valid index. With three model rows and
    // order_ holding rows 2 and 0, place is 1, -1, 0: row 1 is new.
    std::vector<int> place(model.Rows().size(), -1);
    for (size_t i = 0; i < order_.size(); ++i)
        place[size_t(order_[i].boardRow)] = int(i);

    std::vector<WebRow> upserts;
    SharedTexts times;
    const size_t known = order_.size();
    bool added = false;
    for (const QByteArray &file : std::as_const(dirty_)) {
        const int r = model.RowOf(file);
        // Changed and then removed before the flush: the removal above has dealt with it.
        if (r < 0)
            continue;
        WebRow row = WebRowOf(model, r);
        times.Share(row.updated);
        const int at = place[size_t(r)];
        if (at >= 0) {
            std::shared_ptr<const WebRow> &known = order_[size_t(at)].row;
            if (*known == row)
                continue;
            // A new object, not a change in place, since snapshots handed out earlier still hold
            // the old row.
            known = std::make_shared<const WebRow>(row);
        } else {
            order_.push_back({file, std::make_shared<const WebRow>(row), r});
            place[size_t(r)] = int(order_.size()) - 1;
            added = true;
        }
        upserts.push_back(std::move(row));
    }
    if (added) {
        // As the board sorts its 名前 column, through the board's own keys.
        const auto before = [&model](const Entry &a, const Entry &b) {
            const int c = model.CompareNames(a.boardRow, b.boardRow);
            // The file name breaks ties, so that people with equal names keep one fixed order.
            return c != 0 ? c < 0 : a.file < b.file;
        };
        if (order_.size() - known <= FewAdded) {
            // Each into its place among the sorted ones: a few names
            // compared, no key made for everyone.
            for (size_t i = known; i < order_.size(); ++i) {
                // The entries before i are sorted already, and each turn extends them by one: for
                // A, C and a new B, the search finds C and the rotation gives A, B, C.
                const auto at = std::upper_bound(order_.begin(), order_.begin() + qsizetype(i), order_[i], before);
                std::rotate(at, order_.begin() + qsizetype(i), order_.begin() + qsizetype(i) + 1);
            }
        } else {
            std::sort(order_.begin(), order_.end(), before);
        }
    }
    dirty_.clear();
    // Changed cells are known from upserts; the flag adds the cases where rows came or went, as a
    // removal alone leaves upserts empty.
    Publish(std::move(upserts), std::move(removedIds), added || removed);
}

void WebPublisher::Publish(std::vector<WebRow> upserts, std::vector<QByteArray> removedIds, bool rowsChanged)
{
    lastUpserts_ = int(upserts.size());
    lastRemovals_ = int(removedIds.size());
    const QString poll = BoardTimeText(live_->LastPoll());
    // Rows coming in the first poll are a directory read.
    const bool loading = live_->Loading();
    const bool ok = live_->DirectoryReadable() || loading;
    const QString notice = live_->Notice();
    std::shared_ptr<const WebSnapshot> snapshot;
    const auto current = hub_->Snapshot();
    if (rowsChanged || !upserts.empty()) {
        // Copies the pointers, not the rows: unchanged ones are shared with earlier snapshots.
        WebRowView::Held rows;
        rows.reserve(order_.size());
        for (const Entry &e : order_)
            rows.push_back(e.row);
        snapshot = std::make_shared<WebSnapshot>(std::make_shared<const WebRowSet>(std::move(rows)), poll, ok, notice,
                                                 loading);
    } else if (current->Poll() != poll || current->Ok() != ok || current->Notice() != notice
               || current->Loading() != loading) {
        // Only the facts around the rows differ, so the row set is passed on with whatever it has
        // already built.
        snapshot = std::make_shared<WebSnapshot>(current->RowSet(), poll, ok, notice, loading);
    }
    // With nothing different the snapshot is null here, and the event goes out all the same.
    hub_->Publish(std::move(snapshot),
                  EventBytes("update", UpdateJson(upserts, removedIds, poll, ok, notice, loading)));
}
