#include "board/web/websnapshot.h"

#include "board/web/webjson.h"
#include "board/web/webtable.h"

WebRowSet::WebRowSet(std::vector<WebRow> rows) : rows_(std::move(rows)) {}

const QByteArray &WebRowSet::Json() const
{
    std::call_once(jsonOnce_, [this] { json_ = RowsJson(rows_); });
    return json_;
}

const QByteArray &WebRowSet::Html() const
{
    std::call_once(htmlOnce_, [this] { html_ = BoardRowsHtml(rows_); });
    return html_;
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
    return BoardJsonAround(rows_->Json(), poll_, ok_, notice_, loading_);
}

std::vector<QByteArray> WebSnapshot::JsonPieces() const
{
    return {BoardJsonHead(poll_, ok_, notice_, loading_), rows_->Json(), QByteArrayLiteral("}")};
}

const QByteArray &WebSnapshot::StreamStart() const
{
    std::call_once(startOnce_, [this] { start_ = StreamRetry + EventBytes("snapshot", Json()); });
    return start_;
}
