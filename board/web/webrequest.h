#pragma once

#include <QByteArray>

// What a request gets, decided from its method, its path as it came (never
// unescaped: no request names a file, so no spelling of one can reach
// anything) and its header count.
enum class WebRoute { Page, Events, Json, Refused };

struct WebDecision {
    int status = 404;
    WebRoute route = WebRoute::Refused;
};

inline constexpr int WebMaxHeaders = 64;

WebDecision DecideRequest(const QByteArray &method, const QByteArray &path, int headerCount);

// A server on the loopback address answers only requests for the loopback
// address: a web page elsewhere that points its own host name at
// 127.0.0.1 (DNS rebinding) would otherwise read the board from the
// browser of anyone on this PC. host is the Host header, empty when none
// was sent (no browser omits it).
bool HostAllowed(const QByteArray &host, bool loopbackOnly);
