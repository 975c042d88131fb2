/*
 * Watches one directory with overlapped ReadDirectoryChangesW calls, one request at a time. The
 * constructor opens the directory, starts the first request and ties a notifier to its event; when
 * the event fires, Read() copies the records out, asks again, and passes the folded notices to the
 * callback. The buffer and the OVERLAPPED are lent to the system while a request is pending, so
 * they may be neither freed nor read until it completes or is cancelled. An open directory handle
 * is what Watching() reports.
 */
#include "os/changenotice_p.h"

#include "os/nativepath.h"
#include "os/winfile.h"

#include <QString>
#include <QWinEventNotifier>

#include <cstring>

namespace {

// 64 KiB: the most a notice over the network may carry.
constexpr DWORD BufferBytes = 64 * 1024;
constexpr DWORD Filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

} // namespace

struct ChangeNotice::System {
    HANDLE dir = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    // True while the system may still write to buffer and overlapped.
    bool pending = false;
    // DWORD-aligned, as the records in it are.
    std::vector<DWORD> buffer = std::vector<DWORD>(BufferBytes / sizeof(DWORD));
    std::unique_ptr<QWinEventNotifier> notifier;
    Told told;

    ~System()
    {
        // Order matters: the notifier lets go of the event first, then Stop() waits on the pending
        // request, which still uses that event, and only then is the event closed.
        notifier.reset();
        Stop();
        if (overlapped.hEvent)
            CloseHandle(overlapped.hEvent);
    }

    // Also from within the notifier's own signal: it goes with this.
    void Stop()
    {
        if (notifier)
            notifier->setEnabled(false);
        if (dir == INVALID_HANDLE_VALUE)
            return;
        // Cancelling only requests the end. The wait (TRUE) holds until the system has let go of
        // buffer and overlapped, which the destructor is about to free.
        if (pending) {
            DWORD bytes = 0;
            CancelIoEx(dir, &overlapped);
            GetOverlappedResult(dir, &overlapped, &bytes, TRUE);
            pending = false;
        }
        CloseHandle(dir);
        dir = INVALID_HANDLE_VALUE;
    }

    bool Ask()
    {
        // The event is a manual-reset one, so it would stay signalled from the last completion and
        // wake the notifier again.
        ResetEvent(overlapped.hEvent);
        pending = ReadDirectoryChangesW(dir, buffer.data(), BufferBytes, FALSE, Filter, nullptr, &overlapped, nullptr);
        return pending;
    }

    void Read()
    {
        std::vector<RawNotice> notices;
        DWORD bytes = 0;
        const bool done = GetOverlappedResult(dir, &overlapped, &bytes, FALSE);
        // Woken with the request still running: pending stays true and the buffer is left alone.
        if (!done && GetLastError() == ERROR_IO_INCOMPLETE)
            return;
        pending = false;
        if (!done) {
            // More than the buffer held: nothing said of which.
            notices.push_back({GetLastError() == ERROR_NOTIFY_ENUM_DIR ? NoticeKind::Overflow : NoticeKind::DirectoryGone,
                               {}});
        } else if (bytes == 0) {
            // A successful read of no bytes is how the call says that the changes did not fit its
            // buffer. The watch itself goes on.
            notices.push_back({NoticeKind::Overflow, {}});
        } else {
            const char *base = reinterpret_cast<const char *>(buffer.data());
            for (DWORD at = 0; at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
                FILE_NOTIFY_INFORMATION info;
                std::memcpy(&info, base + at, sizeof info);
                const DWORD nameAt = at + DWORD(offsetof(FILE_NOTIFY_INFORMATION, FileName));
                if (nameAt + info.FileNameLength > bytes)
                    break;
                // FileNameLength counts bytes and the name has no terminator: "a.txt" comes as 10
                // bytes, which make 5 characters.
                std::wstring name(info.FileNameLength / sizeof(wchar_t), L'\0');
                std::memcpy(name.data(), base + nameAt, info.FileNameLength);
                // As a listing names the entry: its UTF-8 (os/nativepath.h).
                notices.push_back({NoticeKind::Entry, NativePath(QString::fromStdWString(name))});
                if (info.NextEntryOffset == 0)
                    break;
                at += info.NextEntryOffset;
            }
        }
        // Asked again at once, so that nothing between is missed.
        if (notices.empty() || notices.back().kind != NoticeKind::DirectoryGone) {
            // Only now, with the names copied out, may the buffer be lent again. A refused request
            // adds Broken, so the callback hears "everything" and the watch ends.
            if (!Ask())
                notices.push_back({NoticeKind::Broken, {}});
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
    system_->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!system_->overlapped.hEvent)
        return;
    // Others may rename and delete in it and it itself while it is watched.
    system_->dir = CreateFileW(WidePath(nativeDir).c_str(), FILE_LIST_DIRECTORY,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr);
    if (system_->dir == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info;
    // The open does not follow a link at the end of the path, so a link shows up here as a reparse
    // point and is refused, as is a plain file. Ask() stands last: no request is started on a
    // handle that is turned down.
    if (!GetFileInformationByHandle(system_->dir, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !system_->Ask()) {
        system_->Stop();
        return;
    }
    system_->notifier = std::make_unique<QWinEventNotifier>(system_->overlapped.hEvent);
    System *system = system_.get();
    // The raw pointer holds because System owns the notifier, and the connection ends with it.
    QObject::connect(system_->notifier.get(), &QWinEventNotifier::activated, system_->notifier.get(),
                     [system] { system->Read(); });
}

ChangeNotice::~ChangeNotice() = default;

bool ChangeNotice::Watching() const
{
    return system_->dir != INVALID_HANDLE_VALUE;
}
