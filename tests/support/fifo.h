#pragma once

// FIFOs put where a program expects a file, for tests that a reader never
// waits on one.
//
// FifoWatchdog: once its deadline has passed, it keeps opening the given
// paths for writing. A reader stuck in open() on a FIFO there is released
// (and reads an end of file when the writer closes), so a faulty reader
// makes the test fail on Fired() instead of hanging it.

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FifoWatchdog {
public:
    FifoWatchdog(QList<QByteArray> paths, std::chrono::milliseconds deadline)
        : paths_(std::move(paths)), thread_([this, deadline] { Run(deadline); })
    {
    }
    ~FifoWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    // Whether a reader had to be released.
    bool Fired() const { return fired_; }

private:
    void Run(std::chrono::milliseconds deadline)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, deadline, [this] { return stop_; }))
            return;
        while (!stop_) {
            for (const QByteArray &path : paths_) {
                // Succeeds on a FIFO only while a reader has it open.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0)
                    continue;
                struct stat st {};
                if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
                    fired_ = true;
                ::close(fd);
            }
            wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop_; });
        }
    }

    QList<QByteArray> paths_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Swaps what two names stand for in one step, as another user on the share
// can: renameat2 with RENAME_EXCHANGE. False when the file system cannot.
inline bool ExchangeNames(const QByteArray &a, const QByteArray &b)
{
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
}
