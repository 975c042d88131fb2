#include "os/heap.h"

#include <malloc.h>

// The Windows heap hands large blocks to the system by itself.
void ReturnLargeBlocks() {}

void ReturnFreeMemory()
{
    _heapmin();
}
