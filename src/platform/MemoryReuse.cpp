#include "platform/MemoryReuse.h"

#include <malloc.h>

void memoryreuse::keepFreedMemory() {
    // Fixed values: glibc's default moves both with the blocks freed, down to a trim of
    // anything past 128 KB.
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptAtTop);
}

void memoryreuse::shareOneHeap() { mallopt(M_ARENA_MAX, 1); }
