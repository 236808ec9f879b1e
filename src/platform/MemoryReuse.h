#pragma once

// Lets the C allocator keep freed memory for the next allocation of the process instead of
// handing it back to the system at once. libvips allocates a zeroed buffer for each strip
// of each stage of a pipeline, of up to a few MB; with the allocator's defaults many come
// from pages fresh from the system, and faulting those in took a fifth of the CPU of a
// batch resize. Blocks of kMappedFrom bytes and more (whole decoded photos) are still
// mapped on their own, unless the free top of the heap holds them, and returned when freed;
// up to kKeptAtTop bytes free at the top of a heap are kept. Call once, before the image
// work.
namespace memoryreuse {
inline constexpr int kMappedFrom = 4 << 20;
inline constexpr int kKeptAtTop = 16 << 20;
void keepFreedMemory();

// The same for a process that works one image after another on one shared heap (the batch
// command), with larger blocks: the GIF quantiser's float copy of each frame (11 MB at
// 1024 x 683) and the JPEG 2000 coder's tile buffers were otherwise mapped afresh for each
// image, and faulting in their pages took a twelfth of a GIF batch's time. Whole photos
// (a 12-megapixel one is 36 MB) are still mapped on their own. Call after keepFreedMemory.
inline constexpr int kBatchMappedFrom = 32 << 20;
inline constexpr int kBatchKeptAtTop = 64 << 20;
void keepBatchBlocks();

// Has every thread started from now on share one heap, so that what one thread frees is
// what the next takes and only one heap keeps freed memory on hand. For the batch command:
// a heap per thread held 10-20 MB more in a two-worker run, for no speed. The viewer keeps
// a heap per thread: one shared heap made its first showing of a photo 50 % slower.
void shareOneHeap();
}  // namespace memoryreuse
