#pragma once

#include "board/web/webrow.h"

#include <QByteArray>

#include <vector>

// The page's table, so that it reads before the page's script runs: its
// headings, the board's column titles, and the rows, every text escaped.
QByteArray BoardHeadingsHtml();
QByteArray BoardRowsHtml(const std::vector<WebRow> &rows);
