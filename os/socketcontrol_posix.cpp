/*
 * The POSIX side of the socket calls, the machine's names and the limit on open descriptors.
 * Failures are not reported as errors: they come back as an empty text, a shorter list or 0.
 */
#include "os/socketcontrol.h"

#include "os/socketcontrol_p.h"

#include <netdb.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

void EndSocketTraffic(qintptr socket)
{
    ::shutdown(int(socket), SHUT_RDWR);
}

QByteArray SocketLocalAddressText(qintptr socket)
{
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    if (::getsockname(int(socket), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return {};
    return SocketAddressText(&local);
}

QList<QByteArray> SystemMachineNames()
{
    QList<QByteArray> names;
    char host[256] = {};
    // One byte is held back so that a name cut short still ends in a zero.
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return names;
    names << QByteArray(host);
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        // The resolver puts the canonical name in the first entry only.
        if (found->ai_canonname)
            names << QByteArray(found->ai_canonname);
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
        // The soft limit can go no higher than the hard one: with 4096 wanted and a hard limit of
        // 2048, the result is 2048.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(wanted, limit.rlim_max);
        // A refused change leaves limit holding the value asked for, so the real one is read
        // again.
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > wanted ? wanted : unsigned(limit.rlim_cur);
}
