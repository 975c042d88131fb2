#pragma once

#include <QString>

class SocketAddress;

class WebHub;
struct MHD_Daemon;

// The HTTP side, on GNU libmicrohttpd: its own thread polls the sockets,
// bounds every connection, and answers each request from the hub alone.
// The board's thread only publishes into the hub, so no client, however
// slow, holds it up.
class WebServer {
public:
    struct Limits {
        unsigned connections = 512;          // open at once, event streams included
        unsigned idleSeconds = 60;           // a connection that moves nothing is closed
        unsigned connectionMemory = 32 * 1024; // request line and headers must fit
    };

    explicit WebServer(WebHub *hub);
    WebServer(WebHub *hub, Limits limits);
    ~WebServer();

    // Port 0 in the address takes any free port: Port() tells which.
    bool Start(const SocketAddress &address, QString *error);
    // Ends every stream, then the server.
    void Stop();
    quint16 Port() const { return port_; }
    WebHub *Hub() const { return hub_; }
    // Listening on a loopback address: requests must name it as their host.
    bool LoopbackOnly() const { return loopback_; }

    // Keep-alive comments: a parked stream shows the client it is alive,
    // and a gone client is found when the write fails.
    static constexpr int KeepAliveMs = 15000;

private:
    WebHub *hub_;
    Limits limits_;
    bool loopback_ = false;
    MHD_Daemon *daemon_ = nullptr;
    quint16 port_ = 0;
};
