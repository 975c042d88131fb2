#pragma once

#include "board/web/webguard.h"
#include "board/web/webmessage.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class SocketAddress;

class WebHub;
class WebMessageWriter;
struct MHD_Daemon;

// The HTTP side, on GNU libmicrohttpd: its own thread polls the sockets,
// bounds every connection, and answers each request from the hub alone.
// The board's thread only publishes into the hub, so no client, however
// slow, holds it up. Every refusal closes its connection.
class WebServer {
public:
    struct Limits {
        unsigned connections = 4096;           // open at once, event streams included
        unsigned perAddress = 512;             // of one client address, event streams apart
        unsigned streamReserve = 256;          // of connections, never taken by event streams
        unsigned wholeWithinMs = 10000;        // a request must have come whole by then
        unsigned idleSeconds = 60;             // a connection that moves nothing is closed
        unsigned connectionMemory = 32 * 1024; // request line and headers must fit
        int messagesPerMinute = 30;            // 伝言 from the page, for the whole server
    };

    explicit WebServer(WebHub *hub);
    WebServer(WebHub *hub, Limits limits);
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    // Names answered beside the machine's own (--allow-host): a reverse
    // proxy's, say. Before Start.
    void AllowHosts(const QList<QByteArray> &names);
    // --allow-messages: the page offers a form on each row, and a POST to
    // /message that passes every rule is left in share's message folder
    // of the row's person. Before Start.
    void AllowMessages(const QString &share);
    bool MessagesAllowed() const { return !messageShare_.isEmpty(); }
    const QString &MessageShare() const { return messageShare_; }
    const WebMessageToken &Token() const { return token_; }
    MessageRate *Rate() const { return rate_.get(); }
    WebMessageWriter *Writer() const;
    // The clock of the page's tokens: the steady clock, in seconds.
    static std::int64_t TokenSeconds();

    // Port 0 in the address takes any free port: Port() tells which.
    bool Start(const SocketAddress &address, QString *error);
    // Ends every stream, then the server.
    void Stop();
    quint16 Port() const { return port_; }
    WebHub *Hub() const { return hub_; }
    WebGuard *Guard() const { return guard_.get(); }
    // The names requests may give as their host, beside the address they
    // reached and localhost on a loopback address.
    const QList<QByteArray> &HostNames() const { return names_; }

    // Keep-alive comments: a parked stream shows the client it is alive,
    // and a gone client is found when the write fails.
    static constexpr int KeepAliveMs = 15000;
    // What a refused event stream is told to wait, in seconds.
    static constexpr int RetryAfterSeconds = 5;

private:
    WebHub *hub_;
    Limits limits_;
    QList<QByteArray> allowed_;
    QList<QByteArray> names_;
    QString messageShare_;
    WebMessageToken token_;
    std::unique_ptr<MessageRate> rate_;
    std::unique_ptr<WebMessageWriter> writer_;
    std::unique_ptr<WebGuard> guard_;
    MHD_Daemon *daemon_ = nullptr;
    quint16 port_ = 0;
};
