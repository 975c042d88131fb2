// platform_helper hold KEY   takes the lock, prints 1 or 0, holds it until killed
// platform_helper race KEY   the same, once a line has come on stdin
// platform_helper spawn KEY  takes the lock, starts "sleep 60", prints its pid, exits
// platform_helper end        prints "before" unflushed, then ends the program
//                            from inside an event, with a window open
#include "desktop/singleinstance.h"
#include "desktop/widgetsdesktop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

struct SaysWhenDestroyed {
    ~SaysWhenDestroyed() { std::printf("destroyed"); }
};

class SaysWhenClosed : public QWidget {
protected:
    void closeEvent(QCloseEvent *event) override
    {
        std::printf("closed");
        QWidget::closeEvent(event);
    }
};

[[noreturn]] void HoldForever()
{
    for (;;)
        ::pause();
}

int Hold(const QString &key, bool waitForGo)
{
    if (waitForGo) {
        std::string line;
        std::getline(std::cin, line);
    }
    const bool acquired = AcquireSingleInstance(key);
    std::printf("%d\n", acquired ? 1 : 0);
    std::fflush(stdout);
    if (acquired)
        HoldForever();
    return 0;
}

int End(int argc, char **argv)
{
    static SaysWhenDestroyed saysWhenDestroyed;
    QApplication app(argc, argv);
    std::atexit([] { std::printf("atexit"); });
    SaysWhenClosed window;
    window.show();
    WidgetsDesktop desktop;
    QTimer::singleShot(0, [&] {
        std::printf("before");
        QTimer::singleShot(0, [] { std::printf("event"); });
        desktop.EndProgram();
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const std::string mode = argv[1];
    if (mode == "end")
        return End(argc, argv);
    if (argc < 3)
        return 2;
    QCoreApplication app(argc, argv);
    const QString key = QString::fromLocal8Bit(argv[2]);
    if (mode == "hold" || mode == "race")
        return Hold(key, mode == "race");
    if (mode == "spawn") {
        if (!AcquireSingleInstance(key))
            return 1;
        qint64 pid = 0;
        if (!QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("60")}, {}, &pid))
            return 1;
        std::printf("%lld\n", static_cast<long long>(pid));
        return 0;
    }
    return 2;
}
