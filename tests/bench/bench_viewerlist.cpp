// Run by hand: how long the viewer takes from opening a shared directory of
// 10,000 status files until its file list shows them, beside `ls -f` of the
// same directory (a process started and its output thrown away), and the
// ratio of the two. Medians of several rounds, warm cache.
//   bench_viewerlist [FILES]
#include "os/cp932.h"
#include "controls/directorylist.h"
#include "controls/filelist.h"
#include "desktop/fonts.h"
#include "viewer/pelmoria_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The median time of work, each round after an untimed setup.
double MedianMilliseconds(int rounds, const std::function<void()> &setup, const std::function<void()> &work)
{
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    const int files = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    QTemporaryDir dir;
    const QString shared = dir.path() + QStringLiteral("/shared");
    const QString other = dir.path() + QStringLiteral("/other");
    QDir().mkpath(shared);
    QDir().mkpath(other);
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("社員%1").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(shared + u'/' + name + QStringLiteral(".txt"));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        file.write(EncodeCp932(name + QStringLiteral("  は自席にいます\r\n")));
    }

    Pelmoria_view view;
    view.Load();
    // Polls are timed on their own below, not inside the listing.
    view.pollTimer->stop();
    view.show();
    app.processEvents();

    const int rounds = 15;
    const double list = MedianMilliseconds(
        rounds,
        [&] {
            // From another directory, so that each round reads the list anew.
            view.Pelmoriaviewdir->SetPath(other);
            app.processEvents();
        },
        [&] {
            view.Pelmoriaviewdir->SetPath(shared);
            view.Pelmoriaviewfiles->viewport()->repaint();
            app.processEvents();
        });
    if (view.Pelmoriaviewfiles->count() != files) {
        std::fprintf(stderr, "the list shows %d names, not %d\n", int(view.Pelmoriaviewfiles->count()), files);
        return 1;
    }
    const double ls = MedianMilliseconds(rounds, [] {}, [&] {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("ls"), {QStringLiteral("-f"), shared});
        process.waitForFinished(-1);
    });

    // A poll with nothing changed: the directory read again, the list left
    // as it is.
    const double poll = MedianMilliseconds(rounds, [] {}, [&] { view.Poll(); });

    std::printf("%d status files\n", files);
    std::printf("viewer, directory opened until the list shows: %8.2f ms\n", list);
    std::printf("ls -f of the same directory:                   %8.2f ms\n", ls);
    std::printf("ratio viewer / ls -f:                          %8.2f\n", list / ls);
    std::printf("viewer, one poll with nothing changed:         %8.2f ms\n", poll);
    return 0;
}
