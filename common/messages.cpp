/*
 * Stores memos as files in per-person folders under a shared directory, and lists, moves, deletes
 * and counts them. Folders are opened through MessageFolder, whose error numbers become Japanese
 * text for the caller. A recipient's folder must exist before LeaveMessage can write there, so
 * PrepareOwnMessageFolder has to run first. MarkMessageRead moves a memo into the read subfolder,
 * where RemoveOldReadMessages finds it by the day in its name. Successful changes to the unread
 * memos end in TellBoards, and MessageCounter compares folder stamps to avoid needless listings.
 */
#include "common/messages.h"

#include "os/cp932.h"
#include "os/errortext.h"
#include "os/messagefolder.h"
#include "os/nativepath.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>

namespace {

// IsMessageFileName's pattern allows the same 32 characters; raising this alone would make names
// that the pattern rejects.
constexpr int PcNameLimit = 32;
// A write's temporary file older than this is a killed writer's: a write
// takes a moment, and a PC's clock and its file server's differ by minutes
// at most.
constexpr qint64 LeftoverAgeNs = 3600LL * 1000000000;
// A name taken already (by chance, or someone's file put there): another
// random part.
constexpr int NameTries = 5;

QByteArray TopFolder()
{
    return NativePath(MessageFolderName);
}

QByteArray PersonFolder(const QString &name)
{
    return NativePath(name);
}

QString NoFolderText(const QString &name)
{
    return QStringLiteral("%1 さんはまだ伝言を受け取れません（Pelmoria を起動すると受け取れるようになります）")
        .arg(name);
}

// Serves the error texts only; the folders themselves are opened part by part from the share.
QString FolderPath(const QString &share, const QString &name)
{
    return QDir::toNativeSeparators(share + u'/' + MessageFolderName + u'/' + name);
}

QString Failed(const QString &what, int error)
{
    return what + u'\n' + FileErrorReason(error);
}

// A null error means that the caller wants no reason.
void Tell(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Characters outside the set are dropped, not replaced: "front_desk.local" gives "frontdesklocal".
QString PcPart(const QString &hostName)
{
    QByteArray pc;
    for (QChar c : hostName) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-')
            pc += char(u);
        if (pc.size() == PcNameLimit)
            break;
    }
    return pc.isEmpty() ? QStringLiteral("pc") : QString::fromLatin1(pc);
}

// The unread messages' entries: regular files with a message's name. An
// empty one is a name a writer is taking (os/messagefolder.h), no message.
int CountUnread(const std::vector<DirEntryStat> &entries)
{
    return int(std::count_if(entries.begin(), entries.end(), [](const DirEntryStat &e) {
        return e.regular && e.size > 0 && IsMessageFileName(e.name);
    }));
}

// The person's folder from the share: 0, or the error, with *atShare when
// the share itself did not open (a person's folder missing is no error of
// the share's).
int OpenPersonFolder(const QString &share, const QString &name, MessageFolder *folder, bool *atShare)
{
    MessageFolder root;
    MessageFolder top;
    *atShare = true;
    if (const int e = root.Open(share, {}))
        return e;
    *atShare = false;
    // From here on ENOENT means that the top folder or the person's is missing. LeaveMessage
    // reports that as a person who cannot receive yet, UnreadMessages as an empty list.
    if (const int e = root.OpenChild(TopFolder(), &top))
        return e;
    return top.OpenChild(PersonFolder(name), folder);
}

// A person folder's name as the board names the person: UTF-8 where it is
// that, else code page 932; neither, no one's.
std::optional<QString> PersonOf(const QByteArray &folder)
{
    // Stateless makes a sequence cut at the name's end an error instead of a wait for more bytes.
    // The decoding happens on assignment to the QString, so hasError has to be asked after it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(folder);
    if (!utf8.hasError())
        return name;
    const QString cp932 = DecodeCp932(folder);
    // Different code page 932 bytes can decode to the same character, so only the spelling that
    // encodes back to itself is taken.
    if (cp932.contains(QChar::ReplacementCharacter) || EncodeCp932(cp932) != folder)
        return std::nullopt;
    return cp932;
}

// The person's folder, made where it is missing (and the top folder with
// it, which any recipient's program may make first).
int MakeAndOpen(const MessageFolder &parent, const QByteArray &name, MessageFolder *child)
{
    const int made = parent.MakeChild(name);
    // EEXIST is the normal case after the first run, or when another program made the folder a
    // moment earlier; the open that follows tells whether it can be used.
    if (made && made != EEXIST)
        return made;
    return parent.OpenChild(name, child);
}

// A count of unread messages changed: the share's own time moves, so that
// a board that lists the share only when its time moves counts again.
// Where it cannot, the board's own fresh listings catch up.
void TellBoards(const QString &share)
{
    MessageFolder root;
    if (!root.Open(share, {}))
        root.Touch();
}

} // namespace

QByteArray MessageFileName(const QDateTime &when, const QString &hostName, quint64 random)
{
    // For 2024-05-07 09:08:03, host "PC-12" and random 255 this gives
    // "20240507-090803-PC-12-00000000000000ff.txt".
    return (when.toString(QStringLiteral("yyyyMMdd-HHmmss-")) + PcPart(hostName)
            + QStringLiteral("-%1.txt").arg(random, 16, 16, QLatin1Char('0')))
        .toLatin1();
}

bool IsMessageFileName(const QByteArray &name)
{
    // \z is used because $ would also accept a line break at the end. No path separator matches,
    // so a name that passes stays within its folder.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9]{8}-[0-9]{6}-[A-Za-z0-9-]{1,32}-[0-9a-f]{16}\\.txt\\z"));
    return form.match(QString::fromLatin1(name)).hasMatch();
}

bool IsReadMessageFileName(const QByteArray &name)
{
    static const QRegularExpression day(QStringLiteral("\\A[0-9]{8}-"));
    // The first nine characters are the day and its dash, and the rest must be a message name by
    // itself. An unread name fails, since what follows its own day starts with six digits, not
    // eight.
    return day.match(QString::fromLatin1(name.left(9))).hasMatch() && IsMessageFileName(name.mid(9));
}

bool PrepareOwnMessageFolder(const QString &share, const QString &name, QString *error)
{
    MessageFolder root;
    // e keeps the first error, and every later step is skipped once it is set.
    int e = root.Open(share, {});
    MessageFolder top;
    MessageFolder person;
    MessageFolder read;
    if (!e)
        e = MakeAndOpen(root, TopFolder(), &top);
    if (!e)
        e = MakeAndOpen(top, PersonFolder(name), &person);
    if (!e)
        e = MakeAndOpen(person, NativePath(ReadFolderName), &read);
    if (e) {
        Tell(error, Failed(FolderPath(share, name) + QStringLiteral("を作成できません。"), e));
        return false;
    }
    // MessageCounter reports a new folder with a count of 0, so boards are told of it too.
    TellBoards(share);
    return true;
}

bool LeaveMessage(const QString &share, const Message &message, QString *error)
{
    // Has to come before the folder is opened: message.to becomes a folder name, and
    // MessageRefusal turns away separators and "..".
    const QString refusal = MessageRefusal(message);
    if (!refusal.isEmpty()) {
        Tell(error, refusal);
        return false;
    }
    const QString &to = message.to;
    const QString path = FolderPath(share, to);
    MessageFolder folder;
    bool atShare = false;
    if (const int e = OpenPersonFolder(share, to, &folder, &atShare)) {
        Tell(error,
             e == ENOENT && !atShare ? NoFolderText(to) : Failed(path + QStringLiteral("に伝言を書き込めません。"), e));
        return false;
    }
    // The clock's milliseconds are scaled to nanoseconds to match LeftoverAgeNs.
    folder.RemoveOwnLeftovers(QDateTime::currentMSecsSinceEpoch() * 1000000 - LeftoverAgeNs, IsMessageFileName);
    std::vector<DirEntryStat> entries;
    if (const int e = folder.List(&entries)) {
        Tell(error, Failed(path + QStringLiteral("に伝言を書き込めません。"), e));
        return false;
    }
    // With 499 unread the message still goes in, as the 500th.
    if (CountUnread(entries) >= UnreadLimit) {
        Tell(error, QStringLiteral("伝言が多すぎます（%1件）。%2 さんが読むまで新しい伝言は残せません。")
                        .arg(UnreadLimit)
                        .arg(to));
        return false;
    }
    const QByteArray bytes = ComposeMessageBytes(message);
    // Starting at EEXIST lets the loop run at least once. Another error ends it at once, and five
    // taken names leave EEXIST to be reported below.
    int e = EEXIST;
    for (int attempt = 0; attempt < NameTries && e == EEXIST; ++attempt)
        e = folder.CreateNew(
            MessageFileName(message.when, QSysInfo::machineHostName(), QRandomGenerator::system()->generate64()),
            bytes);
    if (e) {
        Tell(error, Failed(path + QStringLiteral("に伝言を書き込めません。"), e));
        return false;
    }
    TellBoards(share);
    return true;
}

bool UnreadMessages(const QString &share, const QString &name, QList<StoredMessage> *messages, QString *error)
{
    // Cleared before anything can fail, so a false return leaves an empty list.
    messages->clear();
    const QString path = FolderPath(share, name);
    MessageFolder folder;
    std::vector<DirEntryStat> entries;
    bool atShare = false;
    int e = OpenPersonFolder(share, name, &folder, &atShare);
    if (e == ENOENT && !atShare)
        return true;
    if (!e)
        e = folder.List(&entries);
    if (e) {
        Tell(error, Failed(path + QStringLiteral("を読み込めません。"), e));
        return false;
    }
    for (const DirEntryStat &entry : entries) {
        // The listed size spares opening a large file; Read gets the limit again because the file
        // may have grown since the listing.
        if (!entry.regular || !IsMessageFileName(entry.name) || entry.size > MessageFileLimit)
            continue;
        QByteArray bytes;
        int readError = 0;
        if (folder.Read(entry.name, MessageFileLimit, &bytes, &readError) != MessageFolder::ReadOutcome::Ok)
            continue;
        if (const auto message = ParseMessageBytes(bytes))
            messages->append(StoredMessage{entry.name, *message});
    }
    // Sorted by the time inside the message. The file name breaks ties, so messages of the same
    // second keep one order from call to call.
    std::sort(messages->begin(), messages->end(), [](const StoredMessage &a, const StoredMessage &b) {
        if (a.message.when != b.message.when)
            return a.message.when > b.message.when;
        return a.fileName > b.fileName;
    });
    return true;
}

bool MarkMessageRead(const QString &share, const QString &name, const QByteArray &fileName, const QDateTime &now,
                     QString *error)
{
    const QString what = QDir::toNativeSeparators(FolderPath(share, name) + u'/' + QString::fromLatin1(fileName))
                         + QStringLiteral("を既読にできません。");
    // Checked before a folder is opened, so a path or some other file's name from the caller never
    // reaches the move.
    if (!IsMessageFileName(fileName)) {
        Tell(error, Failed(what, EINVAL));
        return false;
    }
    MessageFolder folder;
    MessageFolder read;
    int e = folder.Open(share, {TopFolder(), PersonFolder(name)});
    // read/ is made again where someone removed it; the folder is ours.
    if (!e)
        e = MakeAndOpen(folder, NativePath(ReadFolderName), &read);
    // NotARegularFile travels in e like an errno value, so one error branch below serves both.
    if (!e && !folder.HoldsRegularFile(fileName))
        e = NotARegularFile;
    // A message read on 2024-05-10 gets "20240510-" in front of its old name, the form that
    // IsReadMessageFileName expects.
    if (!e)
        e = folder.MoveTo(fileName, read, now.toString(QStringLiteral("yyyyMMdd-")).toLatin1() + fileName);
    if (e) {
        Tell(error, Failed(what, e));
        return false;
    }
    TellBoards(share);
    return true;
}

bool RemoveMessage(const QString &share, const QString &name, const QByteArray &fileName, QString *error)
{
    const QString what = QDir::toNativeSeparators(FolderPath(share, name) + u'/' + QString::fromLatin1(fileName))
                         + QStringLiteral("を削除できません。");
    if (!IsMessageFileName(fileName)) {
        Tell(error, Failed(what, EINVAL));
        return false;
    }
    MessageFolder folder;
    // Opens the unread folder, not its read subfolder; unlike in UnreadMessages, a missing folder
    // is an error here.
    int e = folder.Open(share, {TopFolder(), PersonFolder(name)});
    if (!e)
        e = folder.RemoveFile(fileName);
    if (e) {
        Tell(error, Failed(what, e));
        return false;
    }
    TellBoards(share);
    return true;
}

int RemoveOldReadMessages(const QString &share, const QString &name, const QDateTime &now)
{
    MessageFolder read;
    std::vector<DirEntryStat> entries;
    // A folder that cannot be opened or listed counts as nothing removed; a later call tries
    // again.
    if (read.Open(share, {TopFolder(), PersonFolder(name), NativePath(ReadFolderName)}) || read.List(&entries))
        return 0;
    int removed = 0;
    for (const DirEntryStat &entry : entries) {
        if (!entry.regular || !IsReadMessageFileName(entry.name))
            continue;
        const QDate day = QDate::fromString(QString::fromLatin1(entry.name.left(8)), QStringLiteral("yyyyMMdd"));
        // Eight digits need not be a date: "20241399" is invalid, and such a file is kept. A
        // message read on 1 May is 30 days old on 31 May and stays; on 1 June it goes.
        if (day.isValid() && day.daysTo(now.date()) > ReadKeepDays && read.RemoveFile(entry.name) == 0)
            ++removed;
    }
    return removed;
}

MessageCounter::MessageCounter(const QString &share) : share_(share) {}

// Lists the top folder on every call, but a person's folder only when its time or inode differs
// from what seen_ holds.
QHash<QString, int> MessageCounter::Counts()
{
    QHash<QString, int> counts;
    MessageFolder top;
    std::vector<DirEntryStat> people;
    if (top.Open(share_, {TopFolder()}) || top.List(&people)) {
        seen_.clear();
        return counts;
    }
    QSet<QByteArray> present;
    for (const DirEntryStat &entry : people) {
        if (entry.regular || entry.link)
            continue;
        const auto person = PersonOf(entry.name);
        MessageFolder folder;
        FileStamp stamp;
        if (!person || top.OpenChild(entry.name, &folder) || folder.Stamp(&stamp))
            continue;
        // Marked present before the listing, so a folder that fails to list keeps its old entry in
        // seen_. It is left out of this result, and its stamp still differs next time, which
        // forces another try.
        present.insert(entry.name);
        const auto found = seen_.constFind(entry.name);
        // The folder's time changes with every message that comes or goes.
        if (found != seen_.cend() && found->mtimeNs == stamp.mtimeNs && found->inode == stamp.inode) {
            counts.insert(*person, found->count);
            continue;
        }
        std::vector<DirEntryStat> entries;
        if (folder.List(&entries))
            continue;
        const int count = CountUnread(entries);
        // The stamp was taken before the listing. A message arriving between the two changes the
        // folder's time, so the next call counts again; a stamp taken afterwards could hide it.
        seen_.insert(entry.name, Seen{stamp.mtimeNs, stamp.inode, count});
        counts.insert(*person, count);
    }
    // Forgets folders that are gone or could not be opened. erase returns the next position, so
    // the iterator advances by itself only when an entry stays.
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (present.contains(it.key()))
            ++it;
        else
            it = seen_.erase(it);
    }
    return counts;
}
