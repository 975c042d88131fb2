#pragma once

#include "common/messages.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What the window of unread messages (伝言) shows and when it opens, apart
// from the window.

// The window's title: 「伝言があります（N件）」.
QString UnreadTitle(int count);

// The list's columns: its header, and one message's cells (time, 相手,
// 用件, the first line of the text).
QStringList MessageColumns();
QStringList MessageRowTexts(const Message &message);

// The first line of text that holds more than spaces, without them at its
// ends; empty when there is none.
QString FirstTextLine(const QString &text);

// The whole memo, as the box below the list shows it.
QString MemoText(const Message &message);

// Newest first; messages of the same second by their file names, the later
// name first, so that the order never depends on the folder's.
QList<StoredMessage> NewestFirst(QList<StoredMessage> messages);

QList<QByteArray> FileNames(const QList<StoredMessage> &messages);

// Why Pelmoria looks for messages.
enum class MessageCheck {
    Shown, // the main window came up: at start, and when the away display ended
    Poll,  // the timer, while the main window waits
};

// Whether a look that found unread opens the window (one that is open is
// refreshed whatever this says). The timer opens it only for a message the
// person has not been shown yet, so that a window closed with 閉じる is
// not forced back every 30 s; the main window's coming up opens it for any.
bool OpensMessageWindow(MessageCheck why, const QList<QByteArray> &unread, const QSet<QByteArray> &shownBefore);
