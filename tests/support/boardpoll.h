#pragma once

#include "board/core/boardlive.h"

#include <QCoreApplication>
#include <QTest>

// The board polls on a thread of its own: these wait, the event loop
// running, until what was asked is applied, and then for what the event
// loop was told to do after it.
inline bool WaitPolled(BoardLive *live, int timeoutMs = 20000)
{
    const bool done = QTest::qWaitFor([live] { return !live->Polling(); }, timeoutMs);
    QCoreApplication::processEvents();
    return done;
}

inline bool PollAndWait(BoardLive *live, int timeoutMs = 20000)
{
    live->PollNow();
    return WaitPolled(live, timeoutMs);
}
