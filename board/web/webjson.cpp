/*
 * Writes rows, whole boards and updates as JSON by appending to byte arrays, and wraps JSON as a
 * server-sent event. Whole boards and updates share AppendPoll for their opening fields and
 * AppendRowJson for each row, so a row looks the same in both.
 */
#include "board/web/webjson.h"

#include "board/core/boardmodel.h"
#include "board/web/webtable.h"
#include "board/web/webtext.h"

namespace {
// The value is escaped but the key is not, so keys must be plain literals.
void AppendField(QByteArray &out, const char *key, const QString &value)
{
    out.append('"').append(key).append("\":");
    AppendJsonString(out, value);
}

// Writes fields without braces or a comma at either end, so the caller supplies those. notice and
// loading are left out when empty or false; a reader must take their absence as that.
void AppendPoll(QByteArray &out, const QString &poll, bool ok, const QString &notice, bool loading)
{
    AppendField(out, "poll", poll);
    out.append(ok ? ",\"ok\":true" : ",\"ok\":false");
    if (!notice.isEmpty()) {
        out.append(',');
        AppendField(out, "notice", notice);
    }
    if (loading)
        out.append(",\"loading\":true");
}
} // namespace

void AppendRowJson(QByteArray &out, const WebRow &row)
{
    // The id goes in unescaped, so it must hold no quote, backslash or control character.
    out.append("{\"id\":\"").append(row.id).append("\",");
    AppendField(out, "name", row.name);
    out.append(",\"state\":\"").append(StateKey(row.state)).append("\",");
    AppendField(out, "stateText", row.stateText);
    out.append(',');
    AppendField(out, "destination", row.destination);
    out.append(',');
    AppendField(out, "back", row.back);
    out.append(',');
    AppendField(out, "phone", row.phone);
    out.append(',');
    AppendField(out, "updated", row.updated);
    out.append(row.overdue ? ",\"overdue\":true" : ",\"overdue\":false");
    out.append(row.stale ? ",\"stale\":true" : ",\"stale\":false");
    out.append(row.automatic ? ",\"auto\":true" : ",\"auto\":false");
    // A negative count leaves the key out, while zero is written as a count.
    if (row.unreadMessages >= 0)
        out.append(",\"messages\":").append(QByteArray::number(row.unreadMessages));
    out.append('}');
}

namespace {
template <typename Rows> QByteArray RowsJsonOf(const Rows &rows)
{
    QByteArray out;
    // Only a guess to save regrowth, 2202 bytes for ten rows; longer rows still fit, as the array
    // grows.
    out.reserve(qsizetype(rows.size()) * 220 + 2);
    out.append('[');
    bool first = true;
    for (const WebRow &row : rows) {
        if (!first)
            out.append(',');
        first = false;
        AppendRowJson(out, row);
    }
    out.append(']');
    return out;
}
} // namespace

QByteArray RowsJson(const std::vector<WebRow> &rows)
{
    return RowsJsonOf(rows);
}

QByteArray RowsJson(WebRowView rows)
{
    return RowsJsonOf(rows);
}

// Takes the rows as a finished array, so the same bytes can go under a new poll time without being
// written again.
QByteArray BoardJsonAround(const QByteArray &rowsJson, const QString &poll, bool ok, const QString &notice,
                           bool loading)
{
    QByteArray out;
    out.reserve(rowsJson.size() + 200);
    out.append(BoardJsonHead(poll, ok, notice, loading)).append(rowsJson).append('}');
    return out;
}

// Ends just after the rows key, so the result is not JSON by itself: the caller must add the array
// and the closing brace.
QByteArray BoardJsonHead(const QString &poll, bool ok, const QString &notice, bool loading)
{
    QByteArray out;
    out.append('{');
    AppendPoll(out, poll, ok, notice, loading);
    out.append(",\"columns\":[");
    bool first = true;
    for (const QString &title : WebColumnTitles()) {
        if (!first)
            out.append(',');
        first = false;
        AppendJsonString(out, title);
    }
    out.append("],\"rows\":");
    return out;
}

QByteArray BoardJson(const std::vector<WebRow> &rows, const QString &poll, bool ok, const QString &notice,
                     bool loading)
{
    return BoardJsonAround(RowsJson(rows), poll, ok, notice, loading);
}

// Both arrays are written even when empty, so an update without changes still carries the poll
// fields.
QByteArray UpdateJson(const std::vector<WebRow> &upserts, const std::vector<QByteArray> &removedIds,
                      const QString &poll, bool ok, const QString &notice, bool loading)
{
    QByteArray out;
    out.append('{');
    AppendPoll(out, poll, ok, notice, loading);
    out.append(",\"upsert\":[");
    bool first = true;
    for (const WebRow &row : upserts) {
        if (!first)
            out.append(',');
        first = false;
        AppendRowJson(out, row);
    }
    out.append("],\"removed\":[");
    first = true;
    for (const QByteArray &id : removedIds) {
        if (!first)
            out.append(',');
        first = false;
        out.append('"').append(id).append('"');
    }
    out.append("]}");
    return out;
}

// The blank line ends the event, and the JSON must hold no raw line break, as it goes on one data
// line. The fixed parts take 16 of the 32 spare bytes, leaving 16 for the type before the array
// grows.
QByteArray EventBytes(const char *type, const QByteArray &json)
{
    QByteArray out;
    out.reserve(json.size() + 32);
    out.append("event: ").append(type).append("\ndata: ").append(json).append("\n\n");
    return out;
}
