#include "platform/screenlock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

namespace {

// Whether the key, as the hook sees it, would take the person to another
// window or the start menu. Ctrl+Alt+Del is the system's and never comes
// here.
bool Swallowed(const KBDLLHOOKSTRUCT &key)
{
    const bool alt = key.flags & LLKHF_ALTDOWN;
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

LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && Swallowed(*reinterpret_cast<const KBDLLHOOKSTRUCT *>(data)))
        return 1;
    return CallNextHookEx(nullptr, code, message, data);
}

// Only the windows platform's windows are Windows' (not offscreen ones).
bool OnWindows()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

bool IsOwnWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

} // namespace

// Windows' part of the hold on the desktop (the member keeps the name the
// X11 part has).
struct ScreenLock::X11 {
    HHOOK hook = nullptr;
};

ScreenLock::ScreenLock(QWidget *window) : QObject(window), window_(window), timer_(new QTimer(this))
{
    // The hook runs on this thread's message loop, which Qt's event loop
    // turns: it sees every key of the desktop before any window does.
    x11_ = std::make_unique<X11>();
    if (OnWindows())
        x11_->hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHook, GetModuleHandleW(nullptr), 0);
    connect(timer_, &QTimer::timeout, this, &ScreenLock::Check);
    timer_->start(CheckMs);
    QTimer::singleShot(0, this, &ScreenLock::Check);
}

ScreenLock::~ScreenLock()
{
    if (x11_->hook) {
        UnhookWindowsHookEx(x11_->hook);
        ClipCursor(nullptr);
    }
}

void ScreenLock::Check()
{
    if (!window_->isVisible())
        return;
    // A popup of the program's own (a box's menu) holds the input meanwhile.
    if (QApplication::activePopupWidget())
        return;
    if (!(window_->windowState() & Qt::WindowFullScreen) || (window_->windowState() & Qt::WindowMinimized))
        window_->setWindowState(Qt::WindowFullScreen);
    const auto hwnd = OnWindows() ? reinterpret_cast<HWND>(window_->winId()) : nullptr;
    if (hwnd && !IsOwnWindow(GetForegroundWindow())) {
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(hwnd);
        window_->raise();
    }
    // Asked again at every check: Windows lets the cursor go when another
    // window comes to the front for a moment.
    RECT area;
    if (hwnd && GetWindowRect(hwnd, &area))
        ClipCursor(&area);
    if (QGuiApplication::focusWindow() != window_->windowHandle())
        window_->activateWindow();
    if (afterCheck)
        afterCheck();
}
