#include "os/socketcontrol.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {
void AddName(QList<QByteArray> &names, QByteArray name)
{
    name = name.toLower();
    if (name.endsWith('.'))
        name.chop(1);
    if (!name.isEmpty() && !names.contains(name))
        names << name;
}
} // namespace

void EndSocketTraffic(qintptr socket)
{
    ::shutdown(int(socket), SHUT_RDWR);
}

QByteArray SocketAddressText(const void *address)
{
    sockaddr_storage copy{};
    socklen_t length = 0;
    const auto *any = static_cast<const sockaddr *>(address);
    if (any->sa_family == AF_INET) {
        length = sizeof(sockaddr_in);
        std::memcpy(&copy, address, length);
    } else if (any->sa_family == AF_INET6) {
        const auto *in6 = static_cast<const sockaddr_in6 *>(address);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            auto *in = reinterpret_cast<sockaddr_in *>(&copy);
            in->sin_family = AF_INET;
            std::memcpy(&in->sin_addr, in6->sin6_addr.s6_addr + 12, 4);
            length = sizeof(sockaddr_in);
        } else {
            length = sizeof(sockaddr_in6);
            std::memcpy(&copy, address, length);
        }
    } else {
        return {};
    }
    char text[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&copy), length, text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return {};
    return QByteArray(text);
}

QByteArray SocketLocalAddressText(qintptr socket)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(int(socket), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return {};
    return SocketAddressText(&local);
}

QList<QByteArray> MachineNames()
{
    QList<QByteArray> names;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return names;
    AddName(names, host);
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        if (found->ai_canonname)
            AddName(names, found->ai_canonname);
        ::freeaddrinfo(found);
    }
    return names;
}

unsigned RaiseOpenLimit(unsigned wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted ? wanted : unsigned(limit.rlim_cur);
}
