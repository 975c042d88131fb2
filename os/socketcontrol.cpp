/*
 * Turns socket addresses into numeric text and brings the machine's names into one form. Both work
 * on what the system-specific code supplies: SystemMachineNames gives the raw names, and
 * SocketLocalAddressText passes its address here.
 */
#include "os/socketcontrol.h"

#include "os/socketcontrol_p.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>

QByteArray SocketAddressText(const void *address)
{
    // On Windows the sockets are the library's, so Winsock has been started.
    sockaddr_storage copy{};
    std::size_t length = 0;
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
    // NI_NUMERICHOST keeps this from asking a name server.
    if (::getnameinfo(reinterpret_cast<const sockaddr *>(&copy), socklen_t(length), text, sizeof text, nullptr, 0,
                      NI_NUMERICHOST)
        != 0)
        return {};
    return QByteArray(text);
}

QList<QByteArray> MachineNames()
{
    QList<QByteArray> names;
    for (QByteArray name : SystemMachineNames()) {
        name = name.toLower();
        if (name.endsWith('.'))
            name.chop(1);
        // Compared only after lower case and the dot are settled, so "PC" and "pc." give one "pc".
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}
