#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Calls on the sockets of a library that opens and owns them, and the
// names the machine goes by.

// Ends both directions of a connected socket without closing it: its owner
// sees the end at its next look and closes it itself.
void EndSocketTraffic(qintptr socket);

// The numeric text of a sockaddr_in or sockaddr_in6 ("192.168.1.20",
// "fe80::1%eth0"), an IPv4 address mapped into IPv6 as the IPv4 one;
// empty for any other family.
QByteArray SocketAddressText(const void *address);
// The address a connected socket was reached at, as SocketAddressText.
QByteArray SocketLocalAddressText(qintptr socket);

// The machine's host name and its full name, in lower case and without a
// trailing dot, each once; empty when the system knows none. The full
// name is the resolver's canonical name for the host name (on Windows the
// name the system was given); looked up once a call.
QList<QByteArray> MachineNames();

// Lets the process hold wanted sockets and files at once, as far as the
// system allows; returns how many it may now hold.
unsigned RaiseOpenLimit(unsigned wanted);
