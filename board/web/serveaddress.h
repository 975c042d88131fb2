#pragma once

#include "os/socketaddress.h"

#include <QString>

// --serve [ADDRESS:]PORT: a numeric address (IPv6 in brackets), 127.0.0.1
// when none is given, so that nobody serves the office's whereabouts to
// the network by accident. PORT 0 takes any free port.
struct ServeAddress {
    SocketAddress address;  // with the port
    QString error;          // empty when the text read
};

ServeAddress ParseServeAddress(const QString &text);
