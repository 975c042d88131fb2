#pragma once

#include "board/web/webrow.h"
#include "board/web/websnapshot.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The rows as JSON, for the page's event stream and for /board.json.
//   row:      {"id","name","state","stateText","destination","back",
//              "phone","updated","overdue","stale","auto"[,"messages"]}
//   board:    {"poll","ok"[,"notice"][,"loading"],"columns":[…],"rows":[row…]}
//   update:   {"poll","ok"[,"notice"][,"loading"],"upsert":[row…],"removed":[id…]}
// poll is the time of the board's last look at the directory, ok whether
// the directory could be read then, notice (when given) why not; loading
// (true, only while so) that the first look goes on and the rows are
// those read so far. messages is the count of unread 伝言, absent while
// the person has no message folder: a count only, never a message's text.
// Values are data: back is 着席予定 as
// written, overdue whether it has passed; the screen's mark is the page's.

void AppendRowJson(QByteArray &out, const WebRow &row);
QByteArray BoardJson(const std::vector<WebRow> &rows, const QString &poll, bool ok, const QString &notice = {},
                     bool loading = false);
// The same around rows already made JSON by RowsJson.
QByteArray RowsJson(const std::vector<WebRow> &rows);
QByteArray RowsJson(WebRowView rows);
QByteArray BoardJsonAround(const QByteArray &rowsJson, const QString &poll, bool ok, const QString &notice = {},
                           bool loading = false);
// What comes before those rows; "}" comes after.
QByteArray BoardJsonHead(const QString &poll, bool ok, const QString &notice = {}, bool loading = false);
QByteArray UpdateJson(const std::vector<WebRow> &upserts, const std::vector<QByteArray> &removedIds,
                      const QString &poll, bool ok, const QString &notice = {}, bool loading = false);

// One Server-Sent Event: its type, then data on one line (JSON never
// holds a raw line end).
QByteArray EventBytes(const char *type, const QByteArray &json);
