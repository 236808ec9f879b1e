/*
 * Allocates pixel buffers, aligned and rounded to huge pages from 4 MiB up, and wraps them as
 * images.
 */
#include "platform/PixelMemory.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

}  // namespace

void* allocatePixelBytes(size_t bytes) {
    const bool huge = bytes >= 2 * kHugePage;
    // aligned_alloc wants a multiple of the alignment: 5 MiB becomes 6. Zero bytes become one,
    // because malloc(0) may return null and would look like a failure.
    const size_t rounded = huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : std::max<size_t>(bytes, 1);
    void* data = huge ? std::aligned_alloc(kHugePage, rounded) : std::malloc(rounded);
    if (!data) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only advice: where the kernel has no huge pages the buffer still works.
    if (huge) madvise(data, rounded, MADV_HUGEPAGE);
#endif
    return data;
}

QImage newPackedImage(int width, int height, QImage::Format format) {
    if (width <= 0 || height <= 0) return QImage();
    void* data = allocatePixelBytes(size_t(width) * size_t(height) * 4);
    // The image owns the buffer: Qt calls std::free on it when the last copy sharing it goes.
    return QImage(static_cast<uchar*>(data), width, height, qsizetype(width) * 4, format, std::free, data);
}
