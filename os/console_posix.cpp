/*
 * An empty body: the standard streams stay as they are.
 */
#include "os/console.h"

void UseParentConsole()
{
}
