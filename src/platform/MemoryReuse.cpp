#include "platform/MemoryReuse.h"

#include <malloc.h>

namespace {

void keep(int mappedFrom, int keptAtTop) {
    // Fixed values: glibc's default moves both with the blocks freed, down to a trim of
    // anything past 128 KB.
    mallopt(M_MMAP_THRESHOLD, mappedFrom);
    mallopt(M_TRIM_THRESHOLD, keptAtTop);
}

}  // namespace

void memoryreuse::keepFreedMemory() { keep(kMappedFrom, kKeptAtTop); }

void memoryreuse::keepBatchBlocks() { keep(kBatchMappedFrom, kBatchKeptAtTop); }

void memoryreuse::shareOneHeap() { mallopt(M_ARENA_MAX, 1); }
