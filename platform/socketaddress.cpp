/*
 * Turns a Qt address and port into the bytes of a sockaddr_in or sockaddr_in6. The structure is
 * filled as a local and copied into the caller's storage, where length and ipv6 tell which of the
 * two it is.
 */
#include "platform/socketaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

// sockaddr_in6 is the larger of the two, so this covers sockaddr_in as well.
static_assert(sizeof(SocketAddress::bytes) >= sizeof(sockaddr_in6));

bool MakeSocketAddress(const QHostAddress &address, quint16 port, SocketAddress &out)
{
    std::memset(out.bytes, 0, sizeof out.bytes);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        sockaddr_in in{};
        in.sin_family = AF_INET;
        in.sin_port = htons(port);
        in.sin_addr.s_addr = htonl(address.toIPv4Address());
        std::memcpy(out.bytes, &in, sizeof in);
        out.length = sizeof in;
        out.ipv6 = false;
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(port);
        const Q_IPV6ADDR a = address.toIPv6Address();
        std::memcpy(&in6.sin6_addr, a.c, 16);
        in6.sin6_scope_id = address.scopeId().toUInt();
        std::memcpy(out.bytes, &in6, sizeof in6);
        out.length = sizeof in6;
        out.ipv6 = true;
        return true;
    }
    // The bytes are zeroed by now, but length and ipv6 keep their earlier values.
    return false;
}
