/*
 * Holds one fault for the whole process and plays it back at the matching step of a write.
 * SetWriteFault replaces or clears it, FaultAt matches it by step and path prefix, and the two
 * functions at the end act on it, either running its atStep hook or failing.
 */
#include "os/writefault.h"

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

const WriteFault *FaultAt(const QString &path, WriteFault::Step step)
{
    const std::optional<WriteFault> &fault = TheFault();
    if (!fault || fault->step != step)
        return nullptr;
    if (!fault->pathPrefix.isEmpty() && !path.startsWith(fault->pathPrefix))
        return nullptr;
    // Points into the stored fault, so it holds only until the next SetWriteFault.
    return &*fault;
}

int FaultError(const WriteFault &fault)
{
    // A fault set without an error must not read as success, which is 0.
    return fault.error != 0 ? fault.error : EIO;
}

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

int WriteAllWithFaults(const QByteArray &bytes, const QString &path, const WriteSome &writeSome)
{
    const WriteFault *fault = FaultAt(path, WriteFault::Step::Write);
    if (fault && fault->atStep) {
        fault->atStep();
        // Once the hook has run, the bytes are written as if no fault were set.
        fault = nullptr;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        qint64 want = bytes.size() - done;
        bool failAfter = false;
        if (fault) {
            // With acceptedBytes 10, a 25-byte write stops with the error after 10 bytes, while a
            // 10-byte one succeeds.
            const qint64 left = fault->acceptedBytes - done;
            if (left <= 0)
                return FaultError(*fault);
            if (want > left) {
                want = left;
                failAfter = !fault->shortWrite;
            }
        }
        int error = 0;
        const qint64 n = writeSome(bytes.constData() + done, want, &error);
        if (n < 0)
            return error;
        // Without this, a write that takes nothing would loop forever.
        if (n == 0)
            return EIO;
        done += n;
        if (failAfter && done >= fault->acceptedBytes)
            return FaultError(*fault);
    }
    return 0;
}
