#pragma once

// Windows' reasons for a failed file operation as the errno values the rest
// of the programs speak (so that one table of texts serves both systems);
// a code with no errno twin as Win32ErrorBase + the code.
inline constexpr int Win32ErrorBase = 0x20000;

int ErrnoFromWin32(unsigned long code);
int LastErrorAsErrno();
