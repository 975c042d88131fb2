/*
 * Builds the JSON, HTML and event-stream bytes of a set of board rows on demand and lets callers
 * at the same time share one copy. Each shared form has a weak pointer and a mutex of its own, so
 * the bytes live as long as some caller holds them and are built again on the next call after
 * that. A snapshot puts the poll's details around a row set, so several snapshots can lean on one
 * set and share its bytes.
 */
#include "board/web/websnapshot.h"

#include "board/web/webjson.h"
#include "board/web/webtable.h"

namespace {
WebRowView::Held HeldRows(std::vector<WebRow> rows)
{
    WebRowView::Held held;
    held.reserve(rows.size());
    // Moves each row into an allocation of its own, so that other row lists can hold the same row
    // without a copy.
    for (WebRow &row : rows)
        held.push_back(std::make_shared<const WebRow>(std::move(row)));
    return held;
}

// The bytes while anyone holds them, else made anew.
template <typename Make>
std::shared_ptr<const QByteArray> Shared(std::mutex &mutex, std::weak_ptr<const QByteArray> &kept, Make make)
{
    // Held while make runs: a second caller waits and gets the same bytes instead of building its
    // own. make must not come back to the same mutex. StreamStart takes the rows' JSON mutex
    // inside its own, so code added here must not take the two the other way round.
    std::lock_guard lock(mutex);
    std::shared_ptr<const QByteArray> bytes = kept.lock();
    if (!bytes) {
        bytes = std::make_shared<const QByteArray>(make());
        kept = bytes;
    }
    return bytes;
}
} // namespace

namespace {
QByteArray Join(const std::vector<QByteArray> &pieces)
{
    QByteArray out;
    for (const QByteArray &piece : pieces)
        out += piece;
    return out;
}
} // namespace

QByteArray WebPieces::Head() const
{
    return Join(head);
}

QByteArray WebPieces::Tail() const
{
    return Join(tail);
}

WebRowSet::WebRowSet(std::vector<WebRow> rows) : rows_(HeldRows(std::move(rows))) {}

WebRowSet::WebRowSet(WebRowView::Held rows) : rows_(std::move(rows)) {}

std::shared_ptr<const QByteArray> WebRowSet::Json() const
{
    return Shared(jsonMutex_, json_, [this] { return RowsJson(Rows()); });
}

std::shared_ptr<const QByteArray> WebRowSet::Html() const
{
    return Shared(htmlMutex_, html_, [this] { return BoardRowsHtml(Rows()); });
}

WebSnapshot::WebSnapshot(std::shared_ptr<const WebRowSet> rows, QString poll, bool ok, QString notice, bool loading)
    : rows_(std::move(rows)), poll_(std::move(poll)), ok_(ok), notice_(std::move(notice)), loading_(loading)
{
}

WebSnapshot::WebSnapshot(std::vector<WebRow> rows, QString poll, bool ok, QString notice, bool loading)
    : WebSnapshot(std::make_shared<WebRowSet>(std::move(rows)), std::move(poll), ok, std::move(notice), loading)
{
}

QByteArray WebSnapshot::Json() const
{
    // The temporary pointer from Json() lives to the end of the whole expression, so the bytes
    // outlast the call that reads them.
    return BoardJsonAround(*rows_->Json(), poll_, ok_, notice_, loading_);
}

WebPieces WebSnapshot::JsonPieces() const
{
    // The answer holds the rows' pointer itself, which keeps the shared bytes alive until the
    // answer is dropped.
    return {{BoardJsonHead(poll_, ok_, notice_, loading_)}, rows_->Json(), {QByteArrayLiteral("}")}};
}

std::shared_ptr<const QByteArray> WebSnapshot::StreamStart() const
{
    return Shared(startMutex_, start_, [this] { return StreamRetry + EventBytes("snapshot", Json()); });
}
