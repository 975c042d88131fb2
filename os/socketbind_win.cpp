/*
 * Tries the bind on a throwaway TCP socket inside its own Winsock session, and turns the Winsock
 * code of a failure into an errno value.
 */
#include "os/socketbind.h"

#include "os/win32error.h"

#include <cerrno>
#include <winsock2.h>
#include <ws2tcpip.h>

int BindError(const SocketAddress &address)
{
    if (address.AddressFamily() == SocketAddress::Family::None)
        return EAFNOSUPPORT;
    WSADATA data;
    // Startups are counted, so the WSACleanup below ends only this one.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return ErrnoFromWin32(unsigned(WSASYSNOTREADY));
    const int family = address.AddressFamily() == SocketAddress::Family::IPv6 ? AF_INET6 : AF_INET;
    int error = 0;
    const SOCKET s = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        error = ErrnoFromWin32(unsigned(WSAGetLastError()));
    } else {
        // The code is fetched at once, as closesocket and WSACleanup may replace it.
        if (::bind(s, static_cast<const sockaddr *>(address.Data()), int(address.Length())) != 0)
            error = ErrnoFromWin32(unsigned(WSAGetLastError()));
        ::closesocket(s);
    }
    WSACleanup();
    return error;
}
