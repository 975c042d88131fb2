/*
 * Splits the --serve text into host and port, checks the port, then reads the host as an address
 * of the family its brackets tell.
 */
#include "board/web/serveaddress.h"

ServeAddress ParseServeAddress(const QString &text)
{
    ServeAddress out;
    QString host;
    QString port = text;
    if (text.startsWith(QLatin1Char('['))) {
        // Looking for both characters passes over the colons inside the address: [::1]:8080 gives
        // ::1 and 8080.
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0) {
            out.error = QStringLiteral("--serve [IPv6]:PORT の形ではありません: ") + text;
            return out;
        }
        host = text.mid(1, close - 1);
        port = text.mid(close + 2);
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        host = text.left(colon);
        port = text.mid(colon + 1);
    }
    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    // The digit check refuses a leading sign or blank, which toUInt would accept.
    if (!ok || port.isEmpty() || !port.at(0).isDigit() || number > 65535) {
        out.error = QStringLiteral("--serve のポートは 0 から 65535 までの数です: ") + text;
        return out;
    }
    // Only a bare port means loopback; in :8080 the empty host goes on to Parse.
    if (host.isEmpty() && !text.contains(QLatin1Char(':'))) {
        out.address = SocketAddress::LoopbackIPv4(quint16(number));
        return out;
    }
    const bool v6 = text.startsWith(QLatin1Char('['));
    const auto address = SocketAddress::Parse(host, v6 ? SocketAddress::Family::IPv6 : SocketAddress::Family::IPv4,
                                              quint16(number));
    if (!address) {
        out.error = QStringLiteral("--serve のアドレスは数字で書きます（IPv6 は [ ] の中）: ") + text;
        return out;
    }
    out.address = *address;
    return out;
}
