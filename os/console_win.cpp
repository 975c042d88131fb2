#include "os/console.h"

#include <cstdio>

#include <windows.h>

namespace {

bool GoesSomewhere(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

void UseParentConsole()
{
    // Output sent to a file or a pipe stays there.
    const bool out = GoesSomewhere(STD_OUTPUT_HANDLE), err = GoesSomewhere(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}
