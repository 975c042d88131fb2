#include "desktop/screenlock.h"

#include "desktop/win32window.h"

#include <QTimer>
#include <QWidget>

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace {

// Whether the key, as the hook sees it, would take the person to another
// window or the start menu. Ctrl+Alt+Del is the system's and never comes
// here.
bool Swallowed(const KBDLLHOOKSTRUCT &key)
{
    // Wine leaves LLKHF_ALTDOWN out of what the hook gets; the key state
    // has Alt on both.
    const bool alt = (key.flags & LLKHF_ALTDOWN) || (GetAsyncKeyState(VK_MENU) & 0x8000);
    const bool ctrl = GetAsyncKeyState(VK_CONTROL) & 0x8000;
    switch (key.vkCode) {
    case VK_LWIN:
    case VK_RWIN:
        return true;
    case VK_TAB:
        return alt;
    case VK_ESCAPE:
        return alt || ctrl;
    default:
        return false;
    }
}

// The keys whose press the hook swallowed: their repeats and their release
// go too, though Alt or Ctrl was let go first.
bool SwallowedPress[256];

LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const auto &key = *reinterpret_cast<const KBDLLHOOKSTRUCT *>(data);
        bool &pressed = SwallowedPress[key.vkCode & 0xff];
        const bool swallow = pressed || Swallowed(key);
        pressed = swallow && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        if (swallow)
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

bool IsOwnWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

// Whether a shown window of another program lies over part of window: one
// kept topmost need not take the foreground to hide the display.
bool CoveredByOthers(HWND window)
{
    RECT area, other, common;
    if (!GetWindowRect(window, &area))
        return false;
    for (HWND above = GetTopWindow(nullptr); above && above != window; above = GetWindow(above, GW_HWNDNEXT)) {
        if (IsWindowVisible(above) && !IsOwnWindow(above) && GetWindowRect(above, &other) &&
            IntersectRect(&common, &area, &other))
            return true;
    }
    return false;
}

// Sets the hook anew, the new one before the old one goes, so that no key
// slips between. Windows removes, without a word, a hook that kept a key
// waiting too long, and a password's hash check on this thread can.
void RenewHook(HHOOK *hook)
{
    const HHOOK fresh = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
    if (!fresh)
        return;
    if (*hook)
        UnhookWindowsHookEx(*hook);
    *hook = fresh;
}

} // namespace

struct ScreenLock::System {
    HHOOK hook = nullptr;
};

ScreenLock::ScreenLock(QWidget *window)
    : QObject(window), window_(window), timer_(new QTimer(this)), soon_(new QTimer(this)),
      system_(std::make_unique<System>())
{
    // The hook runs on this thread's message loop, which Qt's event loop
    // turns: it sees every key of the desktop before any window does.
    if (Win32Windows()) {
        std::fill(std::begin(SwallowedPress), std::end(SwallowedPress), false);
        RenewHook(&system_->hook);
    }
    // Windows says nothing of a window put over the display.
    StartChecks(true);
}

ScreenLock::~ScreenLock()
{
    if (system_->hook)
        UnhookWindowsHookEx(system_->hook);
    // The checks clip the cursor whether or not the hook could be set.
    if (Win32Windows())
        ClipCursor(nullptr);
}

void ScreenLock::KeepKeys()
{
    if (Win32Windows())
        RenewHook(&system_->hook);
}

bool ScreenLock::HoldWindow()
{
    const HWND hwnd = Win32Window(window_);
    if (!hwnd)
        return false;
    if (!IsOwnWindow(GetForegroundWindow())) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(hwnd);
        window_->raise();
    } else if (CoveredByOthers(hwnd)) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    // Asked again at every check: Windows lets the cursor go when another
    // window comes to the front for a moment.
    RECT area;
    if (GetWindowRect(hwnd, &area))
        ClipCursor(&area);
    return true;
}
