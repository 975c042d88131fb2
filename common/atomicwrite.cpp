/*
 * Hands replacing and removing to the os helpers and turns their result, 0 for success, into a
 * bool and a reason.
 */
#include "common/atomicwrite.h"

#include "os/errortext.h"
#include "os/safewrite.h"

namespace {
bool Succeeded(int result, QString *error)
{
    if (result == 0)
        return true;
    // Callers may pass nullptr for error.
    if (error)
        *error = FileErrorReason(result);
    return false;
}
} // namespace

bool ReplaceFile(const QString &path, const QByteArray &bytes, QString *error)
{
    return Succeeded(ReplaceFileSafely(path, bytes), error);
}

bool RemoveFile(const QString &path, QString *error)
{
    return Succeeded(RemoveFileEntry(path), error);
}
