#include "os/socketaddress.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cctype>
#include <cstddef>
#include <cstring>

static_assert(sizeof(sockaddr_in6) <= 128 && sizeof(sockaddr_in) <= 128);

namespace {

#ifdef Q_OS_WIN
// Winsock answers getaddrinfo and getnameinfo only after its start-up,
// which counts its callers: taken once for the program's life.
void StartSockets()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}
#else
void StartSockets() {}
#endif

} // namespace

std::optional<SocketAddress> SocketAddress::Parse(const QString &host, Family family, quint16 port)
{
    const QByteArray text = host.toUtf8();
    if (text.isEmpty() || text.contains('\0'))
        return std::nullopt;
    StartSockets();
    SocketAddress out;
    if (family == Family::IPv4) {
        // inet_pton, unlike the resolver's numeric forms, takes only four
        // decimal parts: "010.0.0.1" is refused rather than read as 8.0.0.1.
        // A part with a leading zero is refused here too, so that no
        // system's reading of it matters.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == '0' && (i == 0 || text[i - 1] == '.') && text[i + 1] != '.')
                return std::nullopt;
        }
        sockaddr_in in{};
        in.sin_family = AF_INET;
        if (inet_pton(AF_INET, text.constData(), &in.sin_addr) != 1)
            return std::nullopt;
        std::memcpy(out.bytes_, &in, sizeof in);
        out.length_ = sizeof in;
    } else if (family == Family::IPv6) {
        // The resolver, told never to look a name up, also reads a zone
        // ("%eth0", "%3") into the scope the socket needs. Winsock's would
        // take brackets and blanks too: only the address's own characters
        // reach it, on every system.
        const qsizetype zone = text.indexOf('%');
        const QByteArray bare = zone < 0 ? text : text.left(zone);
        if (!bare.contains(':') || zone == text.size() - 1)
            return std::nullopt;
        for (const char c : bare) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return std::nullopt;
        }
        addrinfo hints{};
        hints.ai_family = AF_INET6;
        hints.ai_flags = AI_NUMERICHOST;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo *found = nullptr;
        if (getaddrinfo(text.constData(), nullptr, &hints, &found) != 0 || !found)
            return std::nullopt;
        const bool fits = found->ai_family == AF_INET6 && found->ai_addrlen == sizeof(sockaddr_in6);
        if (fits)
            std::memcpy(out.bytes_, found->ai_addr, sizeof(sockaddr_in6));
        freeaddrinfo(found);
        if (!fits)
            return std::nullopt;
        out.length_ = sizeof(sockaddr_in6);
    } else {
        return std::nullopt;
    }
    out.family_ = family;
    out.SetPortNumber(port);
    return out;
}

SocketAddress SocketAddress::LoopbackIPv4(quint16 port)
{
    SocketAddress out;
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::memcpy(out.bytes_, &in, sizeof in);
    out.length_ = sizeof in;
    out.family_ = Family::IPv4;
    out.SetPortNumber(port);
    return out;
}

quint16 SocketAddress::Port() const
{
    // sin_port and sin6_port share their place and network order.
    if (family_ == Family::IPv4)
        return ntohs(reinterpret_cast<const sockaddr_in *>(bytes_)->sin_port);
    if (family_ == Family::IPv6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(bytes_)->sin6_port);
    return 0;
}

void SocketAddress::SetPortNumber(quint16 port)
{
    if (family_ == Family::IPv4)
        reinterpret_cast<sockaddr_in *>(bytes_)->sin_port = htons(port);
    else if (family_ == Family::IPv6)
        reinterpret_cast<sockaddr_in6 *>(bytes_)->sin6_port = htons(port);
}

bool SocketAddress::IsLoopback() const
{
    if (family_ == Family::IPv4)
        return bytes_[offsetof(sockaddr_in, sin_addr)] == 127;
    if (family_ == Family::IPv6) {
        const unsigned char *a = bytes_ + offsetof(sockaddr_in6, sin6_addr);
        static const unsigned char loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        return std::memcmp(a, loopback, 16) == 0 || (std::memcmp(a, mapped, 12) == 0 && a[12] == 127);
    }
    return false;
}

QString SocketAddress::HostText() const
{
    if (family_ == Family::None)
        return {};
    StartSockets();
    char text[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr *>(bytes_), socklen_t(length_), text, sizeof text, nullptr, 0,
                    NI_NUMERICHOST) != 0)
        return {};
    return QString::fromUtf8(text);
}

QString SocketAddress::Text() const
{
    const QString host = HostText();
    if (family_ == Family::IPv6)
        return QStringLiteral("[%1]:%2").arg(host).arg(Port());
    return QStringLiteral("%1:%2").arg(host).arg(Port());
}
