#pragma once

#include "board/web/webrow.h"
#include "board/web/websnapshot.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The page's table, so that it reads before the page's script runs: its
// headings, the board's column titles and 伝言, and the rows, every text
// escaped.
QByteArray BoardHeadingsHtml();
QStringList WebColumnTitles();

// What a screen reader says of a count of unread 伝言, as the page's
// script fills it in (the board's own words: UnreadMessagesSpoken).
inline const QString UnreadMessagesForm = QStringLiteral("未読の伝言 %1 件");
QString UnreadMessagesLabel(int count);
QByteArray BoardRowsHtml(const std::vector<WebRow> &rows);
QByteArray BoardRowsHtml(WebRowView rows);
