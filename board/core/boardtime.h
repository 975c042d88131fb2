#pragma once

#include <QDateTime>
#include <QString>

// A moment as the board writes it, in one Japanese form whatever the
// locale it runs under ("2026/12/21 4:20"): the board's texts sit beside
// what Japanese desktops write, and a serve-only PC is often left in C.
QString BoardTimeText(const QDateTime &when);

// The time of day of the board's last look ("4:20:15"): always today, the
// seconds showing that it still looks.
QString BoardClockText(const QDateTime &when);
