/*
 * The Windows side of the socket calls and the machine's names, with an open limit that needs no
 * raising.
 */
#include "os/socketcontrol.h"

#include "os/socketcontrol_p.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

namespace {
QByteArray ComputerName(COMPUTER_NAME_FORMAT format)
{
    wchar_t name[256] = {};
    // One less than the buffer; on success size becomes the length without the closing zero.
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

QByteArray SocketLocalAddressText(qintptr socket)
{
    sockaddr_storage local{};
    int length = sizeof local;
    if (::getsockname(SOCKET(socket), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return {};
    return SocketAddressText(&local);
}

QList<QByteArray> SystemMachineNames()
{
    // A name the system does not give stays in the list as an empty entry, which MachineNames
    // drops.
    return {ComputerName(ComputerNameDnsHostname), ComputerName(ComputerNameDnsFullyQualified)};
}

unsigned RaiseOpenLimit(unsigned wanted)
{
    // Winsock's sockets are not counted in the C runtime's descriptors.
    return wanted;
}
