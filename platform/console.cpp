/*
 * Here UseParentConsole does nothing, so calling it has no effect.
 */
#include "platform/console.h"

void UseParentConsole()
{
}
