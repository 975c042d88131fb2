#pragma once

#include "board/web/webhub.h"
#include "board/web/webpublisher.h"
#include "board/web/webserver.h"

#include <QObject>
#include <QString>

#include <memory>

class BoardLive;
class QCoreApplication;
struct BoardOptions;

// The board served as a web page: the hub, what feeds it from the board's
// poll, and the HTTP server reading from it.
class BoardWeb : public QObject {
    Q_OBJECT

public:
    explicit BoardWeb(BoardLive *live, QObject *parent = nullptr);
    BoardWeb(BoardLive *live, WebHub::Limits hubLimits, WebServer::Limits serverLimits, QObject *parent = nullptr);
    ~BoardWeb() override;

    // address: [ADDRESS:]PORT as --serve takes it.
    bool Start(const QString &address, QString *error);
    // --allow-host: before Start.
    void AllowHosts(const QStringList &names);
    // --allow-messages: into the board's share. Before Start.
    void AllowMessages();
    quint16 Port() const { return server_.Port(); }
    QString Url() const { return url_; }
    WebHub *Hub() { return &hub_; }
    WebServer *Server() { return &server_; }
    WebPublisher *Publisher() { return publisher_.get(); }

private:
    BoardLive *live_;
    WebHub hub_;
    std::unique_ptr<WebPublisher> publisher_;
    WebServer server_;
    QString url_;
};

// --serve for a board with a window: starts serving its rows, saying the
// address on the standard output; nullptr (the reason said on the standard
// error) when it cannot.
std::unique_ptr<BoardWeb> ServeBoard(BoardLive *live, const BoardOptions &options);

// --no-window: only the poll and the server, without a desktop.
int RunBoardServeOnly(QCoreApplication &app);

// Whether the command line asks for no window, before any application
// object exists (a window needs a display, a server does not).
bool WantsNoWindow(int argc, char **argv);
