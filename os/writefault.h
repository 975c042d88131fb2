#pragma once

#include "os/safewrite.h"

#include <functional>

// The fault a test set with SetWriteFault, as the replacement asks for it
// at its steps.

// The fault set for this step of a replacement of path, if any.
const WriteFault *FaultAt(const QString &path, WriteFault::Step step);
// The errno a fault fails with.
int FaultError(const WriteFault &fault);
// The error an injected fault makes at step, or 0 to go on.
int Injected(const QString &path, WriteFault::Step step);

// Writes the whole of bytes through writeSome, the system's write of at most
// the length it is given (the count written, 0 when nothing went, or -1 with
// *error set), with the fault set for path's write step. 0, or the error.
using WriteSome = std::function<qint64(const char *data, qint64 length, int *error)>;
int WriteAllWithFaults(const QByteArray &bytes, const QString &path, const WriteSome &writeSome);
