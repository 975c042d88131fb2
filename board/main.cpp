#include "board/boardprogram.h"
#if PELMORIA_WEB
#include "board/web/boardweb.h"
#endif

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
#if PELMORIA_WEB
    if (WantsNoWindow(argc, argv)) {
        QCoreApplication app(argc, argv);
        return RunBoardServeOnly(app);
    }
    QApplication app(argc, argv);
    return RunPelmoriaBoard(app, [](BoardLive *live, const BoardOptions &options) -> std::shared_ptr<QObject> {
        if (options.serve.isEmpty())
            return std::make_shared<QObject>();
        return std::shared_ptr<QObject>(ServeBoard(live, options.serve));
    });
#else
    QApplication app(argc, argv);
    // A build without the web page says so rather than ignore --serve.
    return RunPelmoriaBoard(app, [](BoardLive *, const BoardOptions &options) -> std::shared_ptr<QObject> {
        if (!options.serve.isEmpty() || options.noWindow) {
            std::fprintf(stderr, "PelmoriaBoard: --serve is not part of this build\n");
            return nullptr;
        }
        return std::make_shared<QObject>();
    });
#endif
}
