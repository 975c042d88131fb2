#pragma once

#include <QString>
#include <QStringList>

// The board's command line: --share DIR, --interval SECONDS, --reception,
// --serve [ADDRESS:]PORT, --no-window, --allow-host NAME (again for each),
// --allow-messages.
struct BoardOptions {
    QString share;          // empty: ikisaki_dir of pelmoria.ini
    int intervalMs = 2000;
    bool reception = false;
    QString serve;          // empty: no web page
    bool noWindow = false;  // only the web page
    QStringList allowHosts; // names the web page answers to beside the machine's
    bool allowMessages = false; // the web page may leave 伝言 (only with serve)
    QString error;          // a usage message when the line did not read
};

// Seconds may have a fraction ("0.5"); from 0.1 s up to an hour. Every
// error is said in Japanese ("不明なオプション: --bogus").
BoardOptions ParseBoardOptions(const QStringList &arguments);

// Said after an error.
inline const QString BoardUsage = QStringLiteral(
    "使い方: PelmoriaBoard [--share DIR] [--interval SECONDS] [--reception] [--serve [ADDRESS:]PORT [--no-window] "
    "[--allow-host NAME]... [--allow-messages]]");
inline const QString ServeOnlyUsage =
    QStringLiteral("使い方: PelmoriaBoard --no-window --serve [ADDRESS:]PORT [--allow-host NAME]... [--allow-messages] "
                   "[--share DIR] [--interval SECONDS]");
