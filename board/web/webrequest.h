#pragma once

#include <QByteArray>
#include <QList>

// What a request gets, decided from its method, its path as it came (never
// unescaped: no request names a file, so no spelling of one can reach
// anything) and its header count. /message takes any method here: whether
// it may write is DecideMessagePost's (webmessage.h).
enum class WebRoute { Page, Events, Json, Message, Refused };

struct WebDecision {
    int status = 404;
    WebRoute route = WebRoute::Refused;
};

inline constexpr int WebMaxHeaders = 64;

WebDecision DecideRequest(const QByteArray &method, const QByteArray &path, int headerCount);

// Whether a request names this server (DNS rebinding: a page elsewhere
// whose name its owner points at this server's address would otherwise
// read the board from the browser of anyone who can reach it). host is the
// Host header, empty when none was sent (no browser omits it); local the
// address the request was received at ("192.168.1.20", "::1"); names the
// machine's names and those allowed on the command line, in lower case
// without a trailing dot. Answered: the local address as it is written
// (IPv6 in brackets), "localhost" when local is a loopback address, any of
// names; each with a port or without.
bool HostAllowed(const QByteArray &host, const QByteArray &local, const QList<QByteArray> &names);

// A name as names above holds it: lower case, no trailing dot, an IPv6
// address without its brackets.
QByteArray HostKey(const QByteArray &name);
