/*
 * Decides what a request gets from plain values alone, with no socket and no state kept between
 * calls. The server asks DecideRequest first and HostAllowed only for a route not refused. HostKey
 * puts allowed names in the form HostAllowed compares with.
 */
#include "board/web/webrequest.h"

WebDecision DecideRequest(const QByteArray &method, const QByteArray &path, int headerCount)
{
    if (headerCount > WebMaxHeaders)
        return {431, WebRoute::Refused};
    // Ahead of the method test, or a POST here would end as 405.
    if (path == "/message")
        return {200, WebRoute::Message};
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

QByteArray HostKey(const QByteArray &name)
{
    QByteArray key = name.toLower();
    if (key.startsWith('[') && key.endsWith(']'))
        key = key.mid(1, key.size() - 2);
    if (key.endsWith('.'))
        key.chop(1);
    return key;
}

bool HostAllowed(const QByteArray &host, const QByteArray &local, const QList<QByteArray> &names)
{
    if (host.isEmpty())
        return true;
    QByteArray name = host.toLower();
    QByteArray port;
    bool bracketed = false;
    if (name.startsWith('[')) {
        const qsizetype close = name.indexOf(']');
        if (close < 0)
            return false;
        // The port keeps its colon: "[::1]:8080" splits into "::1" and ":8080".
        port = name.mid(close + 1);
        name = name.mid(1, close - 1);
        bracketed = true;
    } else if (const qsizetype colon = name.indexOf(':'); colon >= 0) {
        port = name.mid(colon);
        name = name.left(colon);
    }
    if (!port.isEmpty()) {
        // Six counts the colon, so five digits at most; a bare ":" passes.
        if (!port.startsWith(':') || port.size() > 6)
            return false;
        for (qsizetype i = 1; i < port.size(); ++i) {
            if (port[i] < '0' || port[i] > '9')
                return false;
        }
    }
    // A name ending in a dot is the same name to the resolver.
    if (name.endsWith('.') && !bracketed)
        name.chop(1);
    // Brackets and a colon inside must come together: "[localhost]" is refused, "[::1]" goes on.
    if (name.isEmpty() || bracketed != name.contains(':'))
        return false;
    const QByteArray here = local.toLower();
    if (name == here)
        return true;
    if (name == "localhost")
        return here.startsWith("127.") || here == "::1";
    return names.contains(name);
}
