#pragma once

#include <QHostAddress>

#include <cstddef>

// A socket address the system's calls take, for a library that binds its
// own socket: storage large enough for IPv4 and IPv6.
struct SocketAddress {
    alignas(8) unsigned char bytes[128];
    std::size_t length = 0;
    bool ipv6 = false;
};

// false for an address that is neither IPv4 nor IPv6.
bool MakeSocketAddress(const QHostAddress &address, quint16 port, SocketAddress &out);
