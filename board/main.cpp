/*
 * Runs the board either as a windowless server or as a window that may also serve.
 */
#include "board/web/boardweb.h"
#include "board/window/boardprogram.h"
#include "os/console.h"

#include <QApplication>

#include <memory>

int main(int argc, char **argv)
{
    UseParentConsole();
    if (WantsNoWindow(argc, argv)) {
        QCoreApplication app(argc, argv);
        return RunBoardServeOnly(app);
    }
    QApplication app(argc, argv);
    return RunPelmoriaBoard(app, [](BoardLive *live, const BoardOptions &options) -> std::shared_ptr<QObject> {
        // A plain QObject stands for nothing to serve, which leaves null to mean that serving
        // failed.
        if (options.serve.isEmpty())
            return std::make_shared<QObject>();
        return std::shared_ptr<QObject>(ServeBoard(live, options));
    });
}
