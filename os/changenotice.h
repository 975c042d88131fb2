#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <vector>

// What the system said of a directory's entries since it last said.
struct ChangeNews {
    // The entries named, each once, by the bytes a DirEntryStat names them
    // with.
    std::vector<QByteArray> names;
    // Anything in it may have changed: the system lost count (its queue ran
    // over), or the directory itself went, moved or changed.
    bool everything = false;

    bool Empty() const { return names.empty() && !everything; }
};

// A local disk's word that entries of one directory changed, through the
// event loop of the thread that makes it (inotify, ReadDirectoryChangesW).
// Only a hint: a network share tells nothing of another client's change,
// and a name told is to be looked at again, not trusted.
class ChangeNotice {
public:
    using Told = std::function<void(ChangeNews news)>;

    // Watches nativeDir (NativePath's spelling), never through a link at
    // its end. Watching() says whether the system took the watch. told is
    // called from the event loop, and must not destroy this notice.
    ChangeNotice(const QByteArray &nativeDir, Told told);
    ~ChangeNotice();
    ChangeNotice(const ChangeNotice &) = delete;
    ChangeNotice &operator=(const ChangeNotice &) = delete;

    // False when the watch could not be made, and once the directory went
    // or the watch broke (that last said as everything): a new one is
    // needed then.
    bool Watching() const;

    struct System;

private:
    std::unique_ptr<System> system_;
};
