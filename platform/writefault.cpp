/*
 * Keeps one fault for the whole process, to be raised at a chosen step of writing a file.
 * SetWriteFault sets or clears it, and Injected answers whether a step on a path should fail.
 */
#include "platform/writefault.h"

#include <cerrno>

namespace {

std::optional<WriteFault> &TheFault()
{
    static std::optional<WriteFault> fault;
    return fault;
}

} // namespace

void SetWriteFault(std::optional<WriteFault> fault)
{
    TheFault() = std::move(fault);
}

// The pointer leads into the shared fault, so it must not be kept past the next SetWriteFault. An
// empty prefix fits every path.
const WriteFault *FaultAt(const QString &path, WriteFault::Step step)
{
    const std::optional<WriteFault> &fault = TheFault();
    if (!fault || fault->step != step)
        return nullptr;
    if (!fault->pathPrefix.isEmpty() && !path.startsWith(fault->pathPrefix))
        return nullptr;
    return &*fault;
}

int FaultError(const WriteFault &fault)
{
    // An error of 0 would read as success, so EIO stands in for it.
    return fault.error != 0 ? fault.error : EIO;
}

// Returns 0 when the step should go ahead. A fault with a callback runs it and also gives 0, its
// error number unused.
int Injected(const QString &path, WriteFault::Step step)
{
    const WriteFault *fault = FaultAt(path, step);
    if (!fault)
        return 0;
    if (fault->atStep) {
        fault->atStep();
        return 0;
    }
    return FaultError(*fault);
}
