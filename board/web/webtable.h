#pragma once

#include "board/web/webrow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The page's table, so that it reads before the page's script runs: its
// headings, the board's column titles and 伝言, and the rows, every text
// escaped.
QByteArray BoardHeadingsHtml();
QStringList WebColumnTitles();

// The column of unread 伝言: its title, and what a screen reader says of
// a count.
inline const QString MessagesTitle = QStringLiteral("伝言");
inline const QString UnreadMessagesForm = QStringLiteral("未読の伝言 %1 件");
QString UnreadMessagesLabel(int count);
QByteArray BoardRowsHtml(const std::vector<WebRow> &rows);
