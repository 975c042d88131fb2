#include "board/web/boardweb.h"

#include "board/core/boardlive.h"
#include "board/core/boardoptions.h"
#include "board/core/boardshare.h"
#include "board/web/serveaddress.h"
#include "os/heap.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstring>

BoardWeb::BoardWeb(BoardLive *live, QObject *parent) : BoardWeb(live, WebHub::Limits{}, WebServer::Limits{}, parent) {}

BoardWeb::BoardWeb(BoardLive *live, WebHub::Limits hubLimits, WebServer::Limits serverLimits, QObject *parent)
    : QObject(parent), live_(live), hub_(hubLimits), publisher_(std::make_unique<WebPublisher>(live, &hub_)),
      server_(&hub_, serverLimits)
{
}

BoardWeb::~BoardWeb()
{
    server_.Stop();
}

bool BoardWeb::Start(const QString &address, QString *error)
{
    ServeAddress where = ParseServeAddress(address);
    if (!where.error.isEmpty()) {
        if (error)
            *error = where.error;
        return false;
    }
    if (!server_.Start(where.address, error))
        return false;
    where.address.SetPortNumber(server_.Port());
    url_ = QStringLiteral("http://") + where.address.Text() + QLatin1Char('/');
    return true;
}

void BoardWeb::AllowHosts(const QStringList &names)
{
    QList<QByteArray> keys;
    for (const QString &name : names)
        keys << name.toUtf8();
    server_.AllowHosts(keys);
}

void BoardWeb::AllowMessages()
{
    server_.AllowMessages(live_->Directory());
}

std::unique_ptr<BoardWeb> ServeBoard(BoardLive *live, const BoardOptions &options)
{
    auto web = std::make_unique<BoardWeb>(live);
    web->AllowHosts(options.allowHosts);
    if (options.allowMessages)
        web->AllowMessages();
    QString error;
    if (!web->Start(options.serve, &error)) {
        std::fprintf(stderr, "PelmoriaBoard: %s\n", error.toLocal8Bit().constData());
        return nullptr;
    }
    std::printf("PelmoriaBoard: %s\n", web->Url().toLocal8Bit().constData());
    std::fflush(stdout);
    return web;
}

bool WantsNoWindow(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-window") == 0)
            return true;
    }
    return false;
}

int RunBoardServeOnly(QCoreApplication &app)
{
    const BoardOptions options = ParseBoardOptions(app.arguments());
    if (!options.error.isEmpty() || options.serve.isEmpty()) {
        const QString error =
            options.error.isEmpty() ? QStringLiteral("--no-window には --serve が要ります") : options.error;
        std::fprintf(stderr, "%s\n%s\n", error.toLocal8Bit().constData(), ServeOnlyUsage.toLocal8Bit().constData());
        return 2;
    }
    // The page's bytes for its readers are as large as the rows: given back
    // once sent, not kept for the next.
    ReturnLargeBlocks();
    // Messages of the settings go to the standard error here.
    QString dir;
    if (!BoardShare(options, &dir))
        return 0;
    BoardLive live(dir.isEmpty() ? QString() : QDir::cleanPath(QDir(dir).absolutePath()), options.intervalMs);
    // Served at once, saying it reads; the missing share is said once the
    // first poll knows.
    live.PollNow();
    QObject::connect(
        &live, &BoardLive::polled, &app,
        [&live] {
            if (!live.DirectoryReadable())
                std::fprintf(stderr, "PelmoriaBoard: %s\n", MissingShareText(live.Directory()).toLocal8Bit().constData());
            // Once the page has its rows: the keys its first order took, and
            // what the first poll read files into.
            QTimer::singleShot(0, &live, [&live] {
                live.Model()->DropSortKeys();
                ReturnFreeMemory();
            });
        },
        Qt::SingleShotConnection);
    // In the log once a replacement; the page says it at every look.
    bool toldReplaced = false;
    QObject::connect(&live, &BoardLive::polled, &app, [&live, &toldReplaced] {
        const QString notice = live.Notice();
        if (!notice.isEmpty() && !toldReplaced)
            std::fprintf(stderr, "PelmoriaBoard: %s\n", notice.toLocal8Bit().constData());
        toldReplaced = !notice.isEmpty();
    });
    const std::unique_ptr<BoardWeb> web = ServeBoard(&live, options);
    if (!web)
        return 1;
    return app.exec();
}
