#include "os/heap.h"

#include <malloc.h>

void ReturnLargeBlocks()
{
    // Set once, the threshold stays: glibc no longer raises it to the size
    // of each large block freed, which would keep the next ones in its heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void ReturnFreeMemory()
{
    malloc_trim(0);
}
