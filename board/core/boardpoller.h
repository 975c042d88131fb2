#pragma once

#include "board/core/boardrow.h"

#include "common/messages.h"
#include "os/filestamp.h"
#include "os/dirscan.h"
#include "os/saferead.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What one look at the directory found.
struct PollResult {
    bool ok = false;                 // the directory could be read
    int error = 0;                   // the system's error number when not
    std::vector<BoardRow> upserts;   // new rows and rows whose file changed
    std::vector<QByteArray> removed; // file names that are gone
    int reads = 0;                   // files read in this poll
    // The unread messages of everyone with a message folder, by name, from
    // a poll that read the directory (none in a part of a poll's rows);
    // the rows in upserts carry theirs.
    std::optional<QHash<QString, int>> unreadMessages;
    bool listed = false;             // the directory's entries were looked at
    bool stampTells = false;         // the directory's stamp can spare listings
};

// What a poll does from the directory's own stamp. Its time changes when
// an entry is made, removed or renamed, and Pelmoria replaces a status
// file by a rename, so a directory that kept its stamp needs no listing,
// once a listing has begun at least a tick of the file system's clock
// after that stamp was first seen (a change in the same tick leaves the
// stamp as it was). A file written in place keeps the stamp: a fresh
// listing every safetyMs catches it, as it does wherever the stamp tells
// nothing (mtimeNs 0), and a file that could not be read keeps the
// listings coming.
enum class PollWork {
    Skip,      // nothing changed: no listing
    List,      // a listing, a network mount's cached attributes serving
    ListFresh, // a listing with every entry asked afresh
};
struct PollGate {
    std::optional<FileStamp> last; // the stamp at the last poll
    bool settled = false;          // a listing began a tick after it was first seen
    qint64 sinceFreshMs = -1;      // since the last fresh listing began; -1: none yet
    bool retry = false;            // a file is waiting to be read again
};
// The coarsest tick of a directory's time that the gate allows for (FAT's).
inline constexpr qint64 StampTickMs = 2000;
PollWork DecidePoll(const PollGate &gate, const std::optional<FileStamp> &now, qint64 safetyMs);

// Polls one directory: every entry's modification time, size and inode are
// compared with the last poll's and only files that changed are read. A
// network share reports no other client's change, so nothing else is
// trusted. A read that fails keeps the row's last good content and is tried
// again at the next poll. Links, FIFOs and anything but regular files are
// never opened and are no rows. Each poll also counts everyone's unread
// messages.
class BoardPoller {
public:
    // How a file is read: ReadRegularFile, or a test's stand-in.
    using Reader = std::function<ReadResult(const QByteArray &nativePath, qint64 maxBytes)>;

    explicit BoardPoller(const QByteArray &nativeDir, Reader reader = {});

    // Gated looks at the directory's stamp first (DecidePoll); List always
    // lists, for a change notice that says something changed.
    enum class Look { Gated, List };
    PollResult Poll(Look look = Look::Gated);

    // The safety net: a fresh listing at least this often, and no more
    // often than ten times the last one's length (30 s by default).
    void SetFreshEvery(qint64 ms) { freshEveryMs_ = ms; }
    // The tick allowed for (StampTickMs; a test's own).
    void SetStampTick(qint64 ms) { stampTickMs_ = ms; }

    // Looks again at the entries of these names alone (a change notice's),
    // by Poll's rules: read when changed, gone when no regular file is
    // there now; names that are no status file's are passed over. The rows
    // read carry the last Poll's counts of unread messages, and the
    // result's unreadMessages is empty. No batches.
    PollResult PollNames(const std::vector<QByteArray> &names);
    // A first look at these names while a Poll runs on another thread: it
    // changes nothing of the poller. Each regular status file there is
    // read (a file that cannot be read is left out, its row as it was),
    // each name without one is removed; the rows carry no count of unread
    // messages (-1). A PollNames of the same names after the Poll brings
    // the poller up to date.
    PollResult PeekNames(const std::vector<QByteArray> &names) const;

    // During a first poll (nothing known yet), the rows read so far are
    // offered to take, before the next read, once everyMs have passed since
    // the last batch or that many rows wait; take moves them out when it is
    // ready for them (true), else they wait for the next offer. Poll's
    // result holds the rest. So a large share shows its first people long
    // before its last.
    using Batch = std::function<bool(std::vector<BoardRow> &rows)>;
    void SetBatches(Batch take, int everyMs = 100, int rows = 1000);

    const QByteArray &Directory() const { return dir_; }

private:
    // True when the entry's read failed: to be tried again.
    bool LookAtEntry(const DirEntryStat &entry, const QHash<QString, int> &unread, PollResult *result);

    struct Known {
        qint64 mtimeNs = 0;
        qint64 size = 0;
        quint64 inode = 0;
        bool good = false;  // its last read succeeded
        bool seen = false;  // in this poll's listing
    };

    QByteArray dir_;
    Reader reader_;
    QHash<QByteArray, Known> known_;
    Batch batch_;
    int batchMs_ = 0;
    int batchRows_ = 0;
    MessageCounter messages_;
    PollGate gate_;
    QElapsedTimer stampSeen_; // since gate_.last was first seen
    QElapsedTimer sinceFresh_;
    qint64 freshEveryMs_ = 30000;
    qint64 stampTickMs_ = StampTickMs;
    qint64 freshMs_ = 0; // the last fresh listing's length
    QHash<QString, int> unread_; // the last Poll's counts
};
