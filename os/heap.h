#pragma once

// What a long-running program with a large passing peak (a first poll of
// a big share, a page built for its readers) gives back to the system.
// glibc keeps freed memory for the next allocation; these say when not to.

// Blocks of 256 KiB and more from then on come from the system and go
// back to it when freed, however large the last one freed was.
void ReturnLargeBlocks();

// Gives the system back the free memory kept so far.
void ReturnFreeMemory();
