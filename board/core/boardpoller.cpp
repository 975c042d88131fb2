#include "board/core/boardpoller.h"

#include "os/dirscan.h"
#include "os/nativepath.h"

#include <QDir>
#include <QSet>

#include <QElapsedTimer>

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

PollResult BoardPoller::Poll()
{
    PollResult result;
    std::vector<DirEntryStat> entries;
    if (dir_.isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    if (!ScanDirectory(dir_, &entries, &result.error)) {
        // A directory that went (a share unmounted) keeps the rows as they
        // were rather than emptying the board.
        return result;
    }
    result.ok = true;
    const QHash<QString, int> unread = messages_.Counts();
    result.unreadMessages = unread;
    unread_ = unread;
    const bool batches = batch_ && known_.isEmpty();
    QElapsedTimer sinceBatch;
    sinceBatch.start();
    for (auto it = known_.begin(); it != known_.end(); ++it)
        it->seen = false;

    for (const DirEntryStat &e : entries) {
        if (!e.regular || e.link || !IsStatusFileName(e.name))
            continue;
        if (batches && !result.upserts.empty()
            && (sinceBatch.elapsed() >= batchMs_ || int(result.upserts.size()) >= batchRows_)
            && batch_(result.upserts)) {
            result.upserts.clear();
            sinceBatch.restart();
        }
        Look(e, unread, &result);
    }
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
void BoardPoller::Look(const DirEntryStat &e, const QHash<QString, int> &unread, PollResult *result)
{
    auto it = known_.find(e.name);
    const bool isNew = it == known_.end();
    if (isNew)
        it = known_.insert(e.name, Known{});
    Known &k = *it;
    k.seen = true;
    if (!isNew && k.good && k.mtimeNs == e.mtimeNs && k.size == e.size && k.inode == e.inode)
        return;
    ++result->reads;
    const ReadResult read = reader_(dir_ + e.name, StatusReadLimit);
    if (read.outcome == ReadOutcome::Ok) {
        result->upserts.push_back(MakeBoardRow(e.name, read.bytes, read.truncated, e.mtimeNs));
        result->upserts.back().unreadMessages = unread.value(result->upserts.back().name, -1);
        k = Known{e.mtimeNs, e.size, e.inode, true, true};
    } else if (isNew) {
        // Shown at once, so nobody is hidden; its content comes with the
        // first read that works.
        BoardRow row = MakeBoardRow(e.name, QByteArray(), false, e.mtimeNs);
        row.readable = false;
        row.unreadMessages = unread.value(row.name, -1);
        result->upserts.push_back(std::move(row));
    }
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
        Look(e, unread_, &result);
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
