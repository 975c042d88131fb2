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

bool HostAllowed(const QByteArray &host, bool loopbackOnly)
{
    if (!loopbackOnly || host.isEmpty())
        return true;
    QByteArray name = host.toLower();
    if (name.startsWith('[')) {
        const qsizetype close = name.indexOf(']');
        if (close < 0)
            return false;
        const QByteArray rest = name.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return false;
        name = name.left(close + 1);
    } else if (const qsizetype colon = name.indexOf(':'); colon >= 0) {
        name = name.left(colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}
