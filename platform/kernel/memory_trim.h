// Giving memory that the heap holds free back to the system, so that the resident size of
// the program follows what it really uses after large pictures were decoded and freed.
#pragma once

// Releases the free pages of every heap arena.
void ReturnFreeMemoryToSystem();
// Once at start: large blocks (decode buffers) are always mapped apart and unmapped when
// freed, instead of the heap's threshold rising with them so that they stay in the arenas.
void KeepLargeBlocksOutOfTheHeap();
// For a tool that converts picture after picture of similar sizes on many threads: blocks of
// up to 32 MB stay in the heap when freed and serve the next picture, instead of being mapped
// and unmapped (and their pages faulted in and zeroed) again for every picture.
void ReuseLargeBlocks();
