#include "board/core/boardpoller.h"

#include "os/dirscan.h"
#include "os/nativepath.h"

#include <QDir>
#include <QSet>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>

BoardPoller::BoardPoller(const QByteArray &nativeDir, Reader reader)
    : dir_(nativeDir), reader_(std::move(reader)), messages_(QDir::cleanPath(PathFromNative(nativeDir)))
{
    if (!reader_)
        reader_ = [](const QByteArray &path, qint64 maxBytes) { return ReadRegularFile(path, maxBytes); };
    // An empty path names no directory (not the root).
    if (!dir_.isEmpty() && !dir_.endsWith('/'))
        dir_ += '/';
}

void BoardPoller::SetBatches(Batch take, int everyMs, int rows)
{
    batch_ = std::move(take);
    batchMs_ = everyMs;
    batchRows_ = rows;
}

PollWork DecidePoll(const PollGate &gate, const std::optional<FileStamp> &now, qint64 safetyMs)
{
    if (gate.sinceFreshMs < 0 || gate.sinceFreshMs >= safetyMs)
        return PollWork::ListFresh;
    const bool tells = now && now->mtimeNs != 0;
    if (tells && gate.settled && !gate.retry && now == gate.last)
        return PollWork::Skip;
    return PollWork::List;
}

PollResult BoardPoller::Poll(Look look)
{
    PollResult result;
    std::vector<DirEntryStat> entries;
    if (dir_.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    FileStamp stamp;
    std::optional<FileStamp> stamped;
    // A directory that cannot be looked at is listed: the listing says why.
    if (StampDirectory(dir_, &stamp, &result.error))
        stamped = stamp;
    result.error = 0;
    if (stamped != gate_.last || !stampSeen_.isValid()) {
        gate_.last = stamped;
        gate_.settled = false;
        stampSeen_.start();
    }
    result.stampTells = stamped && stamped->mtimeNs != 0;
    gate_.sinceFreshMs = sinceFresh_.isValid() ? sinceFresh_.elapsed() : -1;
    PollWork work = DecidePoll(gate_, stamped, std::max<qint64>(freshEveryMs_, 10 * freshMs_));
    if (work == PollWork::Skip && look == Look::List)
        work = PollWork::List;
    // Whoever changes a count of unread messages moves the share's time
    // too, so a skipped poll has nothing to count.
    if (work == PollWork::Skip) {
        result.ok = true;
        return result;
    }
    QElapsedTimer took;
    took.start();
    if (!ScanDirectory(dir_, &entries, &result.error,
                       work == PollWork::ListFresh ? EntryLook::Fresh : EntryLook::Cached)) {
        // A directory that went (a share unmounted) keeps the rows as they
        // were rather than emptying the board; it is looked at again whole.
        gate_ = PollGate{};
        stampSeen_.invalidate();
        sinceFresh_.invalidate();
        return result;
    }
    if (stampSeen_.elapsed() - took.elapsed() >= stampTickMs_)
        gate_.settled = true;
    if (work == PollWork::ListFresh) {
        sinceFresh_ = took;
        freshMs_ = took.elapsed();
    }
    result.ok = true;
    result.listed = true;
    const QHash<QString, int> unread = messages_.Counts();
    result.unreadMessages = unread;
    unread_ = unread;
    const bool batches = batch_ && known_.isEmpty();
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    for (auto it = known_.begin(); it != known_.end(); ++it)
        it->seen = false;

    bool retry = false;
    for (const DirEntryStat &e : entries) {
        if (!e.regular || e.link || !IsStatusFileName(e.name))
            continue;
        if (batches && !result.upserts.empty()
            && (sinceBatch.elapsed() >= batchMs_ || int(result.upserts.size()) >= batchRows_)
            && batch_(result.upserts)) {
            result.upserts.clear();
            sinceBatch.restart();
        }
        retry = LookAtEntry(e, unread, &result) || retry;
    }
    gate_.retry = retry;
    for (auto it = known_.begin(); it != known_.end();) {
        if (it->seen) {
            ++it;
            continue;
        }
        result.removed.push_back(it.key());
        it = known_.erase(it);
    }
    return result;
}

// A status file's entry: read when it is new or changed since the last
// look, its row then in result.
bool BoardPoller::LookAtEntry(const DirEntryStat &e, const QHash<QString, int> &unread, PollResult *result)
{
    auto it = known_.find(e.name);
    const bool isNew = it == known_.end();
    if (isNew)
        it = known_.insert(e.name, Known{});
    Known &k = *it;
    k.seen = true;
    if (!isNew && k.good && k.mtimeNs == e.mtimeNs && k.size == e.size && k.inode == e.inode)
        return false;
    ++result->reads;
    const ReadResult read = reader_(dir_ + e.name, StatusReadLimit);
    if (read.outcome == ReadOutcome::Ok) {
        result->upserts.push_back(MakeBoardRow(e.name, read.bytes, read.truncated, e.mtimeNs));
        result->upserts.back().unreadMessages = unread.value(result->upserts.back().name, -1);
        k = Known{e.mtimeNs, e.size, e.inode, true, true};
        return false;
    }
    if (isNew) {
        // Shown at once, so nobody is hidden; its content comes with the
        // first read that works.
        BoardRow row = MakeBoardRow(e.name, QByteArray(), false, e.mtimeNs);
        row.readable = false;
        row.unreadMessages = unread.value(row.name, -1);
        result->upserts.push_back(std::move(row));
    }
    return true;
}

namespace {

std::vector<QByteArray> StatusNamesOnce(const std::vector<QByteArray> &names)
{
    std::vector<QByteArray> wanted;
    QSet<QByteArray> asked;
    for (const QByteArray &name : names) {
        if (IsStatusFileName(name) && !asked.contains(name)) {
            asked.insert(name);
            wanted.push_back(name);
        }
    }
    return wanted;
}

// Links, FIFOs and anything but regular files are no rows.
bool IsStatusEntry(const DirEntryStat &e)
{
    return e.regular && !e.link && IsStatusFileName(e.name);
}

} // namespace

PollResult BoardPoller::PollNames(const std::vector<QByteArray> &names)
{
    PollResult result;
    if (dir_.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    const std::vector<QByteArray> wanted = StatusNamesOnce(names);
    std::vector<DirEntryStat> entries;
    if (!ScanDirectoryNames(dir_, wanted, &entries, &result.error))
        return result;
    result.ok = true;
    QSet<QByteArray> rows;
    for (const DirEntryStat &e : entries) {
        if (!IsStatusEntry(e))
            continue;
        rows.insert(e.name);
        // A read to try again keeps the next polls listing.
        if (LookAtEntry(e, unread_, &result))
            gate_.retry = true;
    }
    // A name gone, or now no regular file: its row goes, as at a poll.
    for (const QByteArray &name : wanted) {
        if (!rows.contains(name) && known_.remove(name))
            result.removed.push_back(name);
    }
    return result;
}

PollResult BoardPoller::PeekNames(const std::vector<QByteArray> &names) const
{
    PollResult result;
    if (dir_.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    const std::vector<QByteArray> wanted = StatusNamesOnce(names);
    std::vector<DirEntryStat> entries;
    if (!ScanDirectoryNames(dir_, wanted, &entries, &result.error))
        return result;
    result.ok = true;
    QSet<QByteArray> there;
    for (const DirEntryStat &e : entries) {
        if (!IsStatusEntry(e))
            continue;
        there.insert(e.name);
        ++result.reads;
        const ReadResult read = reader_(dir_ + e.name, StatusReadLimit);
        if (read.outcome == ReadOutcome::Ok)
            result.upserts.push_back(MakeBoardRow(e.name, read.bytes, read.truncated, e.mtimeNs));
    }
    for (const QByteArray &name : wanted) {
        if (!there.contains(name))
            result.removed.push_back(name);
    }
    return result;
}
