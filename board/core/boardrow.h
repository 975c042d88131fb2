#pragma once

#include "common/statusparse.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

// One person on the board: a status file of the shared directory, read and
// parsed. Plain data, so that any front end (the window, a web page) can
// serve the same rows.
struct BoardRow {
    QByteArray fileName;  // as the directory spells it, for opening
    QString name;         // the file name without ".txt", for people
    ParsedStatus status;  // without person, and stampText only when stamp does not read
    QDateTime updated;    // the timestamp line, else the file's time
    bool readable = true; // false while the file has never been read
    int returnMinutes = -1; // 着席予定 as minutes since midnight, or -1
    int unreadMessages = -1; // unread 伝言; -1 while the person has no message folder
};

// Texts alike held once: an office's people write the same few places
// and times, and each row of a large board would hold its own copy.
class SharedTexts {
public:
    // text becomes the equal one held before, if any.
    void Share(QString &text);

private:
    QSet<QString> texts_;
};

// Status files are "*.txt" in any letter case, as on a Windows share.
bool IsStatusFileName(const QByteArray &fileName);

// The name without ".txt": UTF-8 where it is that, else code page 932.
QString DisplayNameOf(const QByteArray &fileName);

// 着席予定 is a time of day that has passed: an away status of today
// whose time is before now. A time before the moment the status was
// written means the next day and is not overdue today.
bool IsOverdue(const BoardRow &row, const QDateTime &now);

// The status was written before today.
bool IsStale(const BoardRow &row, const QDate &today);

// The row of fileName read from bytes; fileTimeNs stands in for a missing
// or unreadable timestamp line.
BoardRow MakeBoardRow(const QByteArray &fileName, const QByteArray &bytes, bool truncated, qint64 fileTimeNs);

// Bytes of a status file that are read; a file beyond them is no status.
inline constexpr qint64 StatusReadLimit = 16 * 1024;
