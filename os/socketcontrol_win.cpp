#include "os/socketcontrol.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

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

QByteArray ComputerName(COMPUTER_NAME_FORMAT format)
{
    wchar_t name[256] = {};
    DWORD size = 255;
    if (!GetComputerNameExW(format, name, &size))
        return {};
    return QString::fromWCharArray(name, int(size)).toUtf8();
}
} // namespace

void EndSocketTraffic(qintptr socket)
{
    ::shutdown(SOCKET(socket), SD_BOTH);
}

QByteArray SocketAddressText(const void *address)
{
    // The sockets are the library's, so Winsock has been started.
    sockaddr_storage copy{};
    int length = 0;
    const auto *any = static_cast<const sockaddr *>(address);
    if (any->sa_family == AF_INET) {
        length = sizeof(sockaddr_in);
        std::memcpy(&copy, address, size_t(length));
    } else if (any->sa_family == AF_INET6) {
        const auto *in6 = static_cast<const sockaddr_in6 *>(address);
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr)) {
            auto *in = reinterpret_cast<sockaddr_in *>(&copy);
            in->sin_family = AF_INET;
            std::memcpy(&in->sin_addr, in6->sin6_addr.s6_addr + 12, 4);
            length = sizeof(sockaddr_in);
        } else {
            length = sizeof(sockaddr_in6);
            std::memcpy(&copy, address, size_t(length));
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
    int length = sizeof local;
    if (::getsockname(SOCKET(socket), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return {};
    return SocketAddressText(&local);
}

QList<QByteArray> MachineNames()
{
    QList<QByteArray> names;
    AddName(names, ComputerName(ComputerNameDnsHostname));
    AddName(names, ComputerName(ComputerNameDnsFullyQualified));
    return names;
}

unsigned RaiseOpenLimit(unsigned wanted)
{
    // Winsock's sockets are not counted in the C runtime's descriptors.
    return wanted;
}
