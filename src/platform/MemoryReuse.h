#pragma once

// Lets the C allocator keep freed memory for the next allocation of the process instead of
// handing it back to the system at once. libvips allocates a zeroed buffer for each strip
// of each stage of a pipeline, of up to a few MB; with the allocator's defaults many come
// from pages fresh from the system, and faulting those in took a fifth of the CPU of a
// batch resize. Blocks of kMappedFrom bytes and more (whole decoded photos) are still
// mapped on their own, unless the free top of the heap holds them, and returned when freed;
// up to kKeptAtTop bytes free at the top of a heap are kept. All threads share one heap, so what one thread frees is what the next
// takes, and only one heap keeps freed memory on hand (one heap per thread held 10 MB
// more in a two-worker batch, for no speed). Call once, before any thread is started.
namespace memoryreuse {
inline constexpr int kMappedFrom = 4 << 20;
inline constexpr int kKeptAtTop = 16 << 20;
void keepFreedMemory();
}  // namespace memoryreuse
