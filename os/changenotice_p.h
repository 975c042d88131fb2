#pragma once

#include "os/changenotice.h"

#include <QByteArray>

#include <vector>

// The system's half of changenotice.cpp (changenotice_posix.cpp,
// changenotice_win.cpp): each says what it read in these words, and
// changenotice.cpp says what they mean.
enum class NoticeKind {
    Entry,          // the entry named changed, came or went
    Directory,      // the directory itself changed (its permissions)
    Overflow,       // the system lost some notices
    DirectoryGone,  // the directory went or moved away: the watch ends
    Broken,         // the watch cannot go on
};

struct RawNotice {
    NoticeKind kind;
    QByteArray name; // an entry's, native bytes
};

// Folds one read's notices into news: each name once, in the order told;
// everything when any but an entry's came. Ends (when it says so) that the
// watch is over.
ChangeNews FoldNotices(const std::vector<RawNotice> &notices, bool *ends);
