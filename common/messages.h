#pragma once

#include "common/messageform.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Where the messages live: <share>/.伝言/<name>/ holds a person's unread
// messages, one file each, and its read/ subfolder the read ones. The
// status readers list the share's own "*.txt" only, so none of them sees
// a message. The folders are group-writable with the sticky bit where the
// file system has it: a colleague can add a message, and only the folder's
// owner (the recipient, whose Pelmoria makes its own folder) and each
// message's writer can remove it.
inline const QString MessageFolderName = QStringLiteral(".伝言");
inline const QString ReadFolderName = QStringLiteral("read");

// More unread messages than this for one person: a new one is refused.
inline constexpr int UnreadLimit = 500;
// Read messages are removed by the recipient's program after this.
inline constexpr int ReadKeepDays = 30;

// A message's file name: "yyyyMMdd-HHmmss-<pc>-<16 hex digits>.txt", the
// time the message's, <pc> the host name reduced to ASCII letters, digits
// and "-" (at most 32; "pc" when nothing remains), the digits random's.
QByteArray MessageFileName(const QDateTime &when, const QString &hostName, quint64 random);
// Whether name has that form; a read message's is the day it was read,
// "yyyyMMdd-", then that form.
bool IsMessageFileName(const QByteArray &name);
bool IsReadMessageFileName(const QByteArray &name);

struct StoredMessage {
    QByteArray fileName;  // in the person's folder, as the directory spells it
    Message message;
};

// Makes the top folder and the person's own folder (and read/) when they
// are missing. True, or false with the reason in Japanese.
bool PrepareOwnMessageFolder(const QString &share, const QString &name, QString *error);

// Writes message as a new file in message.to's folder: created once,
// exclusively, never through a link, never over another file, under a
// name unique without a lock (time, this PC, a random part), written whole
// before it appears. Refuses, with the reason in Japanese, a message that
// MessageRefusal refuses, a recipient without a folder, and one with
// UnreadLimit unread messages.
bool LeaveMessage(const QString &share, const Message &message, QString *error);

// The person's unread messages, newest first. Entries that are no message
// (a link, a FIFO, a folder, a name that is not a message's, a file too
// large or that changed while it was read) are skipped. False, with the
// reason in Japanese, when the folder cannot be read; a missing folder is
// no message and no error.
bool UnreadMessages(const QString &share, const QString &name, QList<StoredMessage> *messages,
                    QString *error);

// Moves the message into read/ (its name then begins with the day it was
// read, which ReadKeepDays counts from), or removes it. False, with the
// reason in Japanese, when it cannot be done; nothing else is touched.
bool MarkMessageRead(const QString &share, const QString &name, const QByteArray &fileName,
                     const QDateTime &now, QString *error);
bool RemoveMessage(const QString &share, const QString &name, const QByteArray &fileName, QString *error);

// Removes the read messages read more than ReadKeepDays before now;
// returns how many.
int RemoveOldReadMessages(const QString &share, const QString &name, const QDateTime &now);

// The unread counts of everyone with a message folder, by name, for the
// board's poll. It keeps what it saw, so that a folder that did not change
// is not read again.
class MessageCounter {
public:
    explicit MessageCounter(const QString &share);
    QHash<QString, int> Counts();

private:
    struct Seen {
        qint64 mtimeNs = 0;
        quint64 inode = 0;
        int count = 0;
    };
    QString share_;
    QHash<QByteArray, Seen> seen_;
};
