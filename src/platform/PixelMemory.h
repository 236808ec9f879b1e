#pragma once

#include <QImage>
#include <cstdlib>
#include <memory>

// Memory for large pixel buffers.

struct FreeMemory {
    void operator()(void* data) const { std::free(data); }
};
template <typename T>
using PixelMemory = std::unique_ptr<T[], FreeMemory>;

// Uninitialised memory, freed with std::free. Large buffers are asked of the kernel in
// huge pages: on the development machine (a VM) first touching a fresh 96 MB buffer took
// about 270 ms in 4 KiB pages and 9 ms in 2 MiB ones, more than the transforms themselves.
// Throws std::bad_alloc when memory is short.
void* allocatePixelBytes(size_t bytes);

template <typename T>
PixelMemory<T> newPixelMemory(size_t count) {
    return PixelMemory<T>(static_cast<T*>(allocatePixelBytes(count * sizeof(T))));
}

// A width x height image of 4-byte pixels with packed rows, uninitialised, in memory
// from allocatePixelBytes(); null when empty.
QImage newPackedImage(int width, int height, QImage::Format format);
