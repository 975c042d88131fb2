#include "board/web/webtable.h"

#include "board/core/boardmodel.h"
#include "board/web/webtext.h"

namespace {
void AppendCell(QByteArray &out, const char *cls, const QString &text)
{
    out += "<td class=\"";
    out += cls;
    out += "\">";
    AppendHtmlText(out, text);
    out += "</td>";
}
} // namespace

QByteArray BoardHeadingsHtml()
{
    static const char *const classes[] = {"name", "state", "dest", "back", "phone", "updated"};
    QByteArray html;
    for (int c = 0; c < BoardModel::ColumnCount; ++c) {
        html += "<th class=\"";
        html += classes[c];
        html += "\">";
        AppendHtmlText(html, BoardModel::ColumnTitle(c));
        html += "</th>";
    }
    return html;
}

QByteArray BoardRowsHtml(const std::vector<WebRow> &rows)
{
    QByteArray html;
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
            AppendHtmlText(html, AutomaticTip);
            html += "\">";
            AppendHtmlText(html, row.destination);
            html += "</td>";
        } else {
            AppendCell(html, "dest", row.destination);
        }
        AppendCell(html, row.overdue ? "back overdue" : "back", row.overdue ? row.back + OverdueMarkText : row.back);
        AppendCell(html, "phone", row.phone);
        AppendCell(html, "updated", row.updated);
        html += "</tr>\n";
    }
    return html;
}
