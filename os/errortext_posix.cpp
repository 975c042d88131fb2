#include "os/errortext.h"

// POSIX systems report everything through errno.
QString SystemOwnErrorReason(int)
{
    return {};
}
