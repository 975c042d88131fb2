/*
 * Tries the bind on a throwaway TCP socket and returns the errno of the socket or bind call that
 * failed.
 */
#include "os/socketbind.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int BindError(const SocketAddress &address)
{
    if (address.AddressFamily() == SocketAddress::Family::None)
        return EAFNOSUPPORT;
    const int family = address.AddressFamily() == SocketAddress::Family::IPv6 ? AF_INET6 : AF_INET;
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    // As a server binds: a port whose last connections linger is free.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Keeps the IPv6 test to IPv6, so an IPv4 listener on the same port does not count as a clash.
    if (family == AF_INET6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    int error = 0;
    if (::bind(fd, static_cast<const sockaddr *>(address.Data()), socklen_t(address.Length())) != 0)
        error = errno;
    ::close(fd);
    // Saved before close, which may overwrite errno.
    return error;
}
