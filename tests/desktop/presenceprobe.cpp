// The desktop's presence source in a program of its own, as the programs
// make it.
//   presenceprobe idle [MS]     prints IdleSeconds(); with MS, also the
//                               same MS milliseconds later, on one line
//                               (a probe's run begins the X server's
//                               count again, so a second probe could not
//                               tell)
//   presenceprobe sources       prints "closing=0 sources=NAME,NAME"
//   presenceprobe watch FILE    writes to FILE, one line each: "pid N" at the
//                               start, "locked 1" / "locked 0", "ending
//                               closing=1" for sessionEnding, "commitData"
//                               for Qt's commitDataRequest, "quit" for
//                               aboutToQuit; until it is ended
//   presenceprobe window        shows a window titled "presenceprobe" at
//                               0,0 (input reaches Wine only through its
//                               windows) until it is ended
//   presenceprobe send PID lock|unlock   (Windows) posts WM_WTSSESSION_CHANGE
//                               to every top-level window of process PID
#include "desktop/presence.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <wtsapi32.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

#ifdef Q_OS_WIN
struct Post {
    DWORD process;
    WPARAM change;
    int posted;
};

BOOL CALLBACK PostTo(HWND window, LPARAM data)
{
    auto *post = reinterpret_cast<Post *>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == post->process && PostMessageW(window, WM_WTSSESSION_CHANGE, post->change, 1))
        ++post->posted;
    return TRUE;
}
#endif

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
#ifdef Q_OS_WIN
    if (mode == "send" && argc > 3) {
        Post post{DWORD(std::strtoul(argv[2], nullptr, 10)),
                  WPARAM(QByteArray(argv[3]) == "lock" ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK), 0};
        EnumWindows(PostTo, reinterpret_cast<LPARAM>(&post));
        std::printf("posted %d\n", post.posted);
        return post.posted > 0 ? 0 : 1;
    }
#endif
    QApplication app(argc, argv);
    PresenceSource *source = MakeDesktopPresence(&app);
    if (mode == "idle") {
        const int first = source->IdleSeconds();
        if (argc < 3) {
            std::printf("%d\n", first);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        std::printf("%d %d\n", first, source->IdleSeconds());
        return 0;
    }
    if (mode == "sources") {
        std::printf("closing=%d sources=%s\n", int(source->SessionClosing()),
                    qPrintable(source->LockSources().join(QLatin1Char(','))));
        return 0;
    }
    if (mode == "window") {
        QWidget window;
        window.setWindowTitle(QStringLiteral("presenceprobe"));
        window.setGeometry(0, 0, 300, 300);
        window.show();
        return app.exec();
    }
    if (mode != "watch" || argc < 3) {
        std::fprintf(stderr, "usage: presenceprobe idle|sources|watch FILE\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    // Each line at once: the end of a session may kill the program next.
    const auto write = [&file](const QString &line) {
        file.write(line.toUtf8() + '\n');
        file.flush();
    };
    QObject::connect(source, &PresenceSource::lockedChanged, &app,
                     [&](bool locked) { write(QStringLiteral("locked %1").arg(int(locked))); });
    QObject::connect(source, &PresenceSource::sessionEnding, &app,
                     [&] { write(QStringLiteral("ending closing=%1").arg(int(source->SessionClosing()))); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&] { write(QStringLiteral("commitData")); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&] { write(QStringLiteral("quit")); });
    write(QStringLiteral("pid %1 sources=%2")
              .arg(QCoreApplication::applicationPid())
              .arg(source->LockSources().join(QLatin1Char(','))));
    return app.exec();
}
