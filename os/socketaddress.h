#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// An IPv4 or IPv6 address and a port, held as the socket address the
// system's calls take, for a library that binds its own socket. Read and
// written in numeric form only: no name is ever looked up.
class SocketAddress {
public:
    enum class Family { None, IPv4, IPv6 };

    // IPv4: four decimal parts ("192.168.1.20"; no "127.1", no octal or
    // hexadecimal parts, no blanks). IPv6: the usual forms ("::1",
    // "fe80::1%eth0", "::ffff:1.2.3.4"), without brackets. nullopt for
    // anything else, or for text of the other family.
    static std::optional<SocketAddress> Parse(const QString &host, Family family, quint16 port);
    // 127.0.0.1.
    static SocketAddress LoopbackIPv4(quint16 port);

    Family AddressFamily() const { return family_; }
    quint16 Port() const;
    void SetPortNumber(quint16 port);
    // 127.0.0.0/8, ::1, and 127.0.0.0/8 mapped into IPv6.
    bool IsLoopback() const;
    // "127.0.0.1", "::1".
    QString HostText() const;
    // "127.0.0.1:8080", "[::1]:8080".
    QString Text() const;

    // The system's sockaddr_in or sockaddr_in6.
    const void *Data() const { return bytes_; }
    std::size_t Length() const { return length_; }

private:
    alignas(8) unsigned char bytes_[128] = {};
    std::size_t length_ = 0;
    Family family_ = Family::None;
};
