/*
 * Builds the board's HTML page by filling the @NAME@ places of a template held in the program's
 * resources. BoardPagePieces does the work: it cuts the template at the rows, expands both sides
 * and puts the snapshot's ready row HTML between them; BuildBoardPage joins the result. Colours,
 * legend and headings are made at first use and kept, while nonce, poll time and token are filled
 * in for each page. The nonce given here must also be the one given to PagePolicy, or the browser
 * refuses the page's style and script.
 */
#include "board/web/webpage.h"

#include "board/core/boardcolors.h"
#include "board/core/boardmodel.h"
#include "board/web/websnapshot.h"
#include "board/web/webtable.h"
#include "board/web/webtext.h"
#include "common/messageform.h"

#include <QFile>
#include <QRandomGenerator>

namespace {
// The state colours of the window, so that page and window cannot differ.
QByteArray StateCss()
{
    QByteArray css;
    for (const StatusState state : LegendStates) {
        const StateRgb c = StateRgbOf(state);
        const QByteArray key = StateKey(state);
        css += ".s-" + key + "{background:" + RgbHex(c.background) + ";color:" + RgbHex(c.text) + "}\n";
        // Two classes outweigh one in CSS, so this colour wins for a stale row whatever the order
        // of the rules; the background stays that of the state.
        css += ".stale .s-" + key + "{color:" + RgbHex(StaleStateText(state)) + "}\n";
    }
    return css;
}

QByteArray Legend()
{
    QByteArray html;
    for (const StatusState state : LegendStates) {
        html += "<li><span class=\"state s-";
        // The same key as in StateCss, so that each sample takes its state's colours.
        html += StateKey(state);
        html += "\">";
        AppendHtmlText(html, StateName(state));
        html += "</span></li>";
    }
    html += "<li><span class=\"overdue\">";
    AppendHtmlText(html, OverdueMarkText);
    html += "</span> 着席予定を過ぎています</li>";
    html += "<li><span class=\"stale-sample\">斜体の灰色</span> 今日より前の状態</li>";
    return html;
}

const QByteArray &Template()
{
    // Read once, at the first call; a failed open leaves the text empty for the rest of the run.
    static const QByteArray text = [] {
        QFile file(QStringLiteral(":/web/boardpage.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return text;
}
} // namespace

QByteArray PagePolicy(const QByteArray &nonce)
{
    // connect-src 'self' lets the script reach this server. form-action 'none' stops the browser
    // from submitting a form itself, so a message has to be sent by the script.
    return "default-src 'none'; script-src 'nonce-" + nonce + "'; style-src 'nonce-" + nonce +
           "'; connect-src 'self'; img-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}

QByteArray NewNonce()
{
    // The generator fills whole 32-bit words, so 20 bytes are drawn and 18 used: a multiple of
    // three, which gives 24 base64 characters without padding.
    quint32 words[5];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), 18).toBase64();
}

std::vector<QByteArray> ExpandPieces(const QByteArray &text, const QHash<QByteArray, QByteArray> &values)
{
    std::vector<QByteArray> out;
    // A piece of literal text only points into text, and an empty stretch adds none.
    const auto literal = [&out, &text](qsizetype from, qsizetype to) {
        if (to > from)
            out.push_back(QByteArray::fromRawData(text.constData() + from, to - from));
    };
    qsizetype at = 0;
    while (at < text.size()) {
        // With NONCE set to "n", "a@b@NONCE@c" first finds the unknown name "b", keeps "a@b" and
        // resumes at the second '@'; there NONCE is found, and the pieces are "a@b", "n", "c".
        const qsizetype open = text.indexOf('@', at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf('@', open + 1);
        if (close < 0)
            break;
        const auto found = values.constFind(text.mid(open + 1, close - open - 1));
        if (found == values.constEnd()) {
            // Not a name: keep the first '@' and look again from the second.
            literal(at, close);
            at = close;
            continue;
        }
        literal(at, open);
        if (!found->isEmpty())
            out.push_back(*found);
        at = close + 1;
    }
    // The remainder, including an '@' without a partner, is kept as it stands.
    literal(at, text.size());
    return out;
}

QByteArray ExpandTemplate(const QByteArray &text, const QHash<QByteArray, QByteArray> &values)
{
    QByteArray out;
    // The template's size is only a first guess; the values may make the result longer.
    out.reserve(text.size());
    for (const QByteArray &piece : ExpandPieces(text, values))
        out += piece;
    return out;
}

// What the script needs for the form: null when the page only reads.
QByteArray MessagesJson(const QByteArray &token)
{
    if (token.isEmpty())
        return "null";
    QByteArray json = "{\"token\":";
    AppendJsonString(json, QString::fromLatin1(token));
    // The limit and subjects come from the shared form definitions; ParseMessageFields looks
    // subjects up in the same list, so what the page offers is what it accepts.
    json += ",\"limit\":" + QByteArray::number(MessageTextLimit) + ",\"subjects\":[";
    for (qsizetype i = 0; i < MessageForms::Subjects.size(); ++i) {
        if (i)
            json += ',';
        AppendJsonString(json, MessageForms::Subjects[i]);
    }
    return json + "]}";
}

WebPieces BoardPagePieces(const WebSnapshot &snapshot, const QByteArray &nonce, const QByteArray &messageToken)
{
    static const QByteArray css = StateCss();
    static const QByteArray legend = Legend();
    static const QByteArray headings = BoardHeadingsHtml();
    // The template around its one @ROWS@, each side expanded on its own.
    static const QByteArray marker = "@ROWS@";
    static const qsizetype at = Template().indexOf(marker);
    // These halves must be static: the pieces returned below point into their bytes after this
    // function has ended.
    static const QByteArray before = Template().left(at);
    static const QByteArray after = at < 0 ? QByteArray() : Template().mid(at + marker.size());
    // Text for the markup goes through HtmlText, values for the script through JsonString. For
    // EMPTY and LOADING an empty value leaves the part shown: no rows and not loading shows EMPTY,
    // loading shows LOADING, and rows with loading done hide both.
    const QHash<QByteArray, QByteArray> values{
        {"NONCE", nonce},
        {"STATECSS", css},
        {"LEGEND", legend},
        {"HEADINGS", headings},
        {"POLL", HtmlText(snapshot.Poll())},
        {"EMPTY", snapshot.Rows().empty() && !snapshot.Loading() ? QByteArray() : QByteArray(" hidden")},
        {"LOADING", snapshot.Loading() ? QByteArray() : QByteArray(" hidden")},
        {"OVERDUEMARK", JsonString(OverdueMarkText)},
        {"AUTOTIP", JsonString(AutomaticTip)},
        {"MESSAGES", MessagesJson(messageToken)},
        {"UNREADLABEL", JsonString(UnreadMessagesForm)},
    };
    // The template's own text is not copied for every answer.
    return {ExpandPieces(before, values), snapshot.RowSet()->Html(), ExpandPieces(after, values)};
}

QByteArray BuildBoardPage(const WebSnapshot &snapshot, const QByteArray &nonce, const QByteArray &messageToken)
{
    return BoardPagePieces(snapshot, nonce, messageToken).Joined();
}
