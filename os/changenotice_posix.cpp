/*
 * Watches one directory through a non-blocking inotify descriptor. The constructor opens the
 * descriptor, adds the watch and ties a socket notifier to it; an activation drains what is queued
 * into raw notices, has FoldNotices reduce them and hands news that is not empty to the callback.
 * The open descriptor is the whole state of being watched: closing it, after a failed start or a
 * notice that ends the watch, is what turns Watching() false.
 */
#include "os/changenotice_p.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

NoticeKind KindOf(const inotify_event &e, const char *name)
{
    // Tested first: an overflow record carries no name and would otherwise read as the directory's
    // own change.
    if (e.mask & IN_Q_OVERFLOW)
        return NoticeKind::Overflow;
    // The kernel sends IN_IGNORED and IN_UNMOUNT unasked, so they are tested here though the
    // constructor's mask does not list them.
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))
        return NoticeKind::DirectoryGone;
    // Without a name, the directory's own change (IN_ATTRIB on it).
    return e.len > 0 && name[0] ? NoticeKind::Entry : NoticeKind::Directory;
}

} // namespace

struct ChangeNotice::System {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    Told told;

    ~System()
    {
        // The notifier must go before the descriptor it listens on is closed.
        notifier.reset();
        Stop();
    }

    // Also from within the notifier's own signal: it goes with this.
    void Stop()
    {
        if (notifier)
            notifier->setEnabled(false);
        if (fd >= 0)
            ::close(fd);
        // Lets Stop() run twice: the destructor calls it again after a watch that already ended,
        // and must not close a number since reused.
        fd = -1;
    }

    void Read()
    {
        std::vector<RawNotice> notices;
        // Aligned as inotify_event is.
        alignas(inotify_event) char buffer[16384];
        // Reads until the queue is empty, so that one activation gives one folded piece of news.
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) {
                notices.push_back({NoticeKind::Broken, {}});
                break;
            }
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
                inotify_event e;
                std::memcpy(&e, buffer + at, sizeof e);
                const char *name = buffer + at + sizeof(inotify_event);
                const NoticeKind kind = KindOf(e, name);
                // e.len counts the zero padding too: "a.txt" may come with a len of 16, of which
                // strnlen keeps 5, while the step to the next record is 16 + 16 = 32 bytes.
                notices.push_back({kind, kind == NoticeKind::Entry ? QByteArray(name, qsizetype(::strnlen(name, e.len)))
                                                                   : QByteArray()});
                at += ssize_t(sizeof(inotify_event) + e.len);
            }
        }
        bool ends = false;
        ChangeNews news = FoldNotices(notices, &ends);
        // Stopped before the callback runs, so that it already finds Watching() false.
        if (ends)
            Stop();
        if (!news.Empty())
            told(std::move(news));
    }
};

ChangeNotice::ChangeNotice(const QByteArray &nativeDir, Told told) : system_(std::make_unique<System>())
{
    system_->told = std::move(told);
    system_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (system_->fd < 0)
        return;
    // What a writer's replace, an edit in place, a new file, a removal and
    // a change of mode say; IN_MODIFY would say every write of a file
    // still being written.
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE | IN_ATTRIB
                          | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
    if (::inotify_add_watch(system_->fd, nativeDir.constData(), mask) < 0) {
        system_->Stop();
        return;
    }
    system_->notifier = std::make_unique<QSocketNotifier>(system_->fd, QSocketNotifier::Read);
    System *system = system_.get();
    // The raw pointer holds because System owns the notifier, and the connection ends with it.
    QObject::connect(system_->notifier.get(), &QSocketNotifier::activated, system_->notifier.get(),
                     [system] { system->Read(); });
}

ChangeNotice::~ChangeNotice() = default;

bool ChangeNotice::Watching() const
{
    return system_->fd >= 0;
}
