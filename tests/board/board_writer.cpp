// Writes one person's status file as the main program does, with the same
// composer and writer, for the board's tests on a share:
//   board_writer DIR NAME away PLACE BACK ok|ng
//   board_writer DIR NAME trip PLACE DAY
//   board_writer DIR NAME home
//   board_writer DIR NAME seat
//   board_writer DIR NAME messages   (the person's message folder, as their Pelmoria makes it)
#include "common/messages.h"
#include "common/settings.h"
#include "common/statusfile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4) {
        std::fprintf(stderr, "usage: board_writer DIR NAME away|trip|home|seat|messages ...\n");
        return 2;
    }
    Settings.ikisaki_dir = a[1];
    Settings.name = a[2];
    Settings.dir_ckeck = true;
    const QString &form = a[3];
    if (form == QLatin1String("away") && a.size() == 7)
        return WriteStatusFile(ComposeStatusText(a[4], a[5], a[6] == QLatin1String("ok"), false)) ? 0 : 1;
    if (form == QLatin1String("trip") && a.size() == 6)
        return WriteStatusFile(ComposeStatusText(a[4], a[5], false, true)) ? 0 : 1;
    if (form == QLatin1String("home"))
        return WriteStatusFile(WentHomeText()) ? 0 : 1;
    if (form == QLatin1String("messages")) {
        QString error;
        if (PrepareOwnMessageFolder(a[1], a[2], &error))
            return 0;
        std::fprintf(stderr, "board_writer: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    if (form == QLatin1String("seat")) {
        PostAtSeat();
        return 0;
    }
    std::fprintf(stderr, "board_writer: unknown form\n");
    return 2;
}
