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
