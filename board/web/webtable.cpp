/*
 * Writes the board as HTML table cells for the web page. One list of columns drives the titles and
 * the headings, while the row writer spells out its cells by hand in the same order, so a change
 * to one needs the same change in the other. The messages column stands outside the list and comes
 * last in both. The row writer is a template, so a plain vector of rows and a view of shared rows
 * give the same HTML.
 */
#include "board/web/webtable.h"

#include "board/core/boardmodel.h"
#include "board/web/webtext.h"

namespace {
// cls is written as it stands, so callers pass fixed class names; text is what gets escaped.
void AppendCell(QByteArray &out, const char *cls, const QString &text)
{
    out += "<td class=\"";
    out += cls;
    out += "\">";
    AppendHtmlText(out, text);
    out += "</td>";
}
} // namespace

namespace {
// The board's columns the page shows, by name, and their classes.
struct WebColumn {
    int column;
    const char *cls;
};
constexpr WebColumn BoardColumns[] = {
    {BoardModel::NameColumn, "name"},       {BoardModel::StateColumn, "state"}, {BoardModel::DestinationColumn, "dest"},
    {BoardModel::ReturnColumn, "back"},     {BoardModel::PhoneColumn, "phone"}, {BoardModel::UpdatedColumn, "updated"},
};
} // namespace

QStringList WebColumnTitles()
{
    QStringList titles;
    for (const WebColumn &c : BoardColumns)
        titles << BoardModel::ColumnTitle(c.column);
    titles << BoardModel::ColumnTitle(BoardModel::MessagesColumn);
    return titles;
}

QString UnreadMessagesLabel(int count)
{
    return UnreadMessagesSpoken(count);
}

QByteArray BoardHeadingsHtml()
{
    QByteArray html;
    for (const WebColumn &c : BoardColumns) {
        html += "<th class=\"";
        html += c.cls;
        html += "\">";
        AppendHtmlText(html, BoardModel::ColumnTitle(c.column));
        html += "</th>";
    }
    html += "<th class=\"msgs\">";
    AppendHtmlText(html, BoardModel::ColumnTitle(BoardModel::MessagesColumn));
    html += "</th>";
    return html;
}

namespace {
template <typename Rows> QByteArray RowsHtmlOf(const Rows &rows)
{
    QByteArray html;
    // An estimate of 300 bytes a row, to spare regrowing: 1000 rows reserve 300,000 bytes. Longer
    // rows still fit, as the array grows when it must.
    html.reserve(qsizetype(rows.size()) * 300);
    for (const WebRow &row : rows) {
        html += "<tr data-id=\"" + row.id + "\"";
        if (row.stale)
            html += " class=\"stale\" title=\"今日より前の状態です\"";
        html += ">";
        AppendCell(html, "name", row.name);
        html += "<td class=\"state s-";
        html += StateKey(row.state);
        html += "\">";
        AppendHtmlText(html, row.stateText);
        html += "</td>";
        if (row.automatic) {
            html += "<td class=\"dest auto\" title=\"";
            // Lands in a quoted attribute, which AppendHtmlText allows for by escaping quotes as
            // well.
            AppendHtmlText(html, AutomaticTip);
            html += "\">";
            AppendHtmlText(html, row.destination);
            html += "</td>";
        } else {
            AppendCell(html, "dest", row.destination);
        }
        // An overdue row gets both the extra class and the mark in its text, so it can be told
        // without colour.
        AppendCell(html, row.overdue ? "back overdue" : "back", row.overdue ? row.back + OverdueMarkText : row.back);
        AppendCell(html, "phone", row.phone);
        AppendCell(html, "updated", row.updated);
        // A negative count means an empty cell without a label. So -1 shows nothing, 0 shows 0 in
        // the plain class, and 3 shows 3 in the unread class.
        if (row.unreadMessages >= 0) {
            html += row.unreadMessages > 0 ? "<td class=\"msgs unread\" aria-label=\"" : "<td class=\"msgs\" aria-label=\"";
            AppendHtmlText(html, UnreadMessagesLabel(row.unreadMessages));
            html += "\">" + QByteArray::number(row.unreadMessages) + "</td>";
        } else {
            html += "<td class=\"msgs\"></td>";
        }
        html += "</tr>\n";
    }
    return html;
}
} // namespace

QByteArray BoardRowsHtml(const std::vector<WebRow> &rows)
{
    return RowsHtmlOf(rows);
}

QByteArray BoardRowsHtml(WebRowView rows)
{
    return RowsHtmlOf(rows);
}
