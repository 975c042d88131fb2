// Another Windows program on the desktop of the lock test under Wine.
//   lockprobe record FILE    a window of its own ("lockprobe") and a
//                            low-level keyboard hook, installed before the
//                            lock's; every key message the window gets
//                            ("window down 09 +alt") and every key the hook
//                            sees ("hook down 09 +injected") goes to FILE,
//                            one line each, until the program is ended
//   lockprobe state          prints the foreground window's title, whether
//                            it is topmost, the title of the window at the
//                            middle of the screen, the cursor's clip, the
//                            screen, the virtual desktop and the cursor:
//                            "foreground=T topmost=1 middle=T
//                            clip=0,0,1280,1024 screen=1280,1024
//                            desktop=0,0,1280,1024 cursor=640,512"
//   lockprobe front SECONDS  a window of its own that asks for the
//                            foreground (and to be topmost), kept that long;
//                            prints the state right after asking and at the
//                            end
//   lockprobe cover SECONDS  a topmost window over the middle of the screen
//                            that does not ask for the foreground, kept that
//                            long; prints the state at the end
//   lockprobe clip L T R B SECONDS
//                            confines the cursor to the rectangle (with no
//                            window: Windows lets a clip go when the
//                            foreground changes), waits that long; prints
//                            the state right after the clip and at the end
//   lockprobe show TITLE minimize|hide|front
//                            minimises, hides or brings to the foreground
//                            the window of that title
//   lockprobe send KEYS...   presses each combination through SendInput, as
//                            a program would fake them: "alt+tab", "lwin",
//                            "ctrl+esc", "q"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

HANDLE Log = INVALID_HANDLE_VALUE;

void Record(const char *source, bool down, DWORD vk, bool injected, bool alt)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %s %02lx%s%s\n", source, down ? "down" : "up",
                                     static_cast<unsigned long>(vk), alt ? " +alt" : "", injected ? " +injected" : "");
    DWORD written = 0;
    WriteFile(Log, line, static_cast<DWORD>(length), &written, nullptr);
}

LRESULT CALLBACK Hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const auto *key = reinterpret_cast<const KBDLLHOOKSTRUCT *>(data);
        Record("hook", message == WM_KEYDOWN || message == WM_SYSKEYDOWN, key->vkCode,
               key->flags & LLKHF_INJECTED, key->flags & LLKHF_ALTDOWN);
    }
    return CallNextHookEx(nullptr, code, message, data);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (Log != INVALID_HANDLE_VALUE)
            Record("window", message == WM_KEYDOWN || message == WM_SYSKEYDOWN, static_cast<DWORD>(wparam), false,
                   lparam & (1 << 29));
        // Not to DefWindowProc: Alt+F4 would close the recorder.
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

HWND MakeWindow(const wchar_t *title, int x, int y, int width, int height, DWORD exStyle)
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = L"lockprobe";
        RegisterClassW(&windowClass);
        registered = true;
    }
    return CreateWindowExW(exStyle, L"lockprobe", title, WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

std::string Title(HWND window)
{
    if (!window)
        return "none";
    wchar_t wide[256] = {};
    GetWindowTextW(window, wide, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8[0] ? utf8 : "untitled";
}

void PrintState()
{
    const HWND foreground = GetForegroundWindow();
    const bool topmost = foreground && (GetWindowLongW(foreground, GWL_EXSTYLE) & WS_EX_TOPMOST);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const HWND middle = GetAncestor(WindowFromPoint(POINT{width / 2, height / 2}), GA_ROOT);
    RECT clip = {};
    GetClipCursor(&clip);
    POINT cursor = {};
    GetCursorPos(&cursor);
    std::printf("foreground=%s topmost=%d middle=%s clip=%ld,%ld,%ld,%ld screen=%d,%d desktop=%d,%d,%d,%d "
                "cursor=%ld,%ld\n",
                Title(foreground).c_str(), topmost ? 1 : 0, Title(middle).c_str(), clip.left, clip.top,
                clip.right, clip.bottom, width, height, GetSystemMetrics(SM_XVIRTUALSCREEN),
                GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                GetSystemMetrics(SM_CYVIRTUALSCREEN), cursor.x, cursor.y);
    std::fflush(stdout);
}

WORD KeyOf(const std::string &name)
{
    static const struct {
        const char *name;
        WORD vk;
    } keys[] = {{"alt", VK_MENU}, {"ctrl", VK_CONTROL}, {"shift", VK_SHIFT}, {"tab", VK_TAB},
                {"esc", VK_ESCAPE}, {"lwin", VK_LWIN},  {"rwin", VK_RWIN},   {"f4", VK_F4}};
    for (const auto &key : keys)
        if (name == key.name)
            return key.vk;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<WORD>(name[0] - 'a' + 'A');
    return 0;
}

// "alt+tab": each key down in order, then up in reverse.
bool Send(const std::string &combination)
{
    std::vector<WORD> keys;
    size_t start = 0;
    while (start <= combination.size()) {
        size_t plus = combination.find('+', start);
        if (plus == std::string::npos)
            plus = combination.size();
        const WORD vk = KeyOf(combination.substr(start, plus - start));
        if (!vk)
            return false;
        keys.push_back(vk);
        start = plus + 1;
    }
    std::vector<INPUT> inputs;
    for (const WORD vk : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        inputs.push_back(input);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "record" && argc == 3) {
        Log = CreateFileA(argv[2], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (Log == INVALID_HANDLE_VALUE)
            return 2;
        const HWND window = MakeWindow(L"lockprobe", 100, 100, 300, 200, 0);
        ShowWindow(window, SW_SHOW);
        if (!SetWindowsHookExW(WH_KEYBOARD_LL, Hook, GetModuleHandleW(nullptr), 0))
            return 3;
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return 0;
    }
    if (command == "state" && argc == 2) {
        PrintState();
        return 0;
    }
    if ((command == "front" || command == "cover") && argc == 3) {
        const DWORD milliseconds = static_cast<DWORD>(std::atof(argv[2]) * 1000);
        const bool front = command == "front";
        const HWND window =
            MakeWindow(front ? L"lockprobe-front" : L"lockprobe-cover", 400, 300, 480, 400,
                       WS_EX_TOPMOST | (front ? 0 : WS_EX_NOACTIVATE));
        if (front) {
            ShowWindow(window, SW_SHOW);
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SetForegroundWindow(window);
            std::printf("asked: ");
            PrintState();
        } else {
            ShowWindow(window, SW_SHOWNOACTIVATE);
            SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        Pump(milliseconds);
        std::printf("end: ");
        PrintState();
        return 0;
    }
    if (command == "clip" && argc == 7) {
        const RECT area = {std::atol(argv[2]), std::atol(argv[3]), std::atol(argv[4]), std::atol(argv[5])};
        ClipCursor(&area);
        std::printf("asked: ");
        PrintState();
        Pump(static_cast<DWORD>(std::atof(argv[6]) * 1000));
        std::printf("end: ");
        PrintState();
        return 0;
    }
    if (command == "show" && argc == 4) {
        // What another program may do to any window it finds.
        wchar_t title[256] = {};
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, title, 256);
        const HWND window = FindWindowW(nullptr, title);
        const std::string how = argv[3];
        if (!window || (how != "minimize" && how != "hide" && how != "front"))
            return 1;
        if (how == "front")
            return SetForegroundWindow(window) ? 0 : 1;
        ShowWindow(window, how == "hide" ? SW_HIDE : SW_MINIMIZE);
        return 0;
    }
    if (command == "send" && argc > 2) {
        for (int i = 2; i < argc; ++i) {
            if (!Send(argv[i])) {
                std::fprintf(stderr, "lockprobe: cannot send %s\n", argv[i]);
                return 2;
            }
            Sleep(100);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: lockprobe record FILE | state | front SECONDS | cover SECONDS |"
                         " clip L T R B SECONDS | show TITLE minimize|hide|front | send KEYS...\n");
    return 2;
}
