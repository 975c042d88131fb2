#pragma once

#include "platform/safewrite.h"

// The fault a test set with SetWriteFault, as each system's replacement
// asks for it at its steps.

// The fault set for this step of a replacement of path, if any.
const WriteFault *FaultAt(const QString &path, WriteFault::Step step);
// The errno a fault fails with.
int FaultError(const WriteFault &fault);
// The error an injected fault makes at step, or 0 to go on.
int Injected(const QString &path, WriteFault::Step step);
