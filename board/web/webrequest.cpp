#include "board/web/webrequest.h"

WebDecision DecideRequest(const QByteArray &method, const QByteArray &path, int headerCount)
{
    if (headerCount > WebMaxHeaders)
        return {431, WebRoute::Refused};
    if (method != "GET" && method != "HEAD")
        return {405, WebRoute::Refused};
    if (path == "/")
        return {200, WebRoute::Page};
    if (path == "/events")
        return {200, WebRoute::Events};
    if (path == "/board.json")
        return {200, WebRoute::Json};
    return {404, WebRoute::Refused};
}
