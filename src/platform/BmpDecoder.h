#pragma once

#include "platform/Image.h"

#include <QtGlobal>
#include <string_view>

// Our own BMP reader: every layout in use (OS/2 and Windows headers up to V5, 1/4/8-bit
// palettes, RLE4, RLE8, 16 and 32 bits with bit fields, 24 bits, bottom-up and top-down),
// with a cut-off file read as far as it goes and marked damaged. Not for use outside
// src/platform; errors are thrown as decoding::Refusal.
namespace decoding {

struct BmpHeader {
    qint64 width = 0;
    qint64 height = 0;  // rows, always positive
    bool topDown = false;
    int bits = 0;
    quint32 compression = 0;
    quint32 masks[4] = {};  // red, green, blue, alpha (0: none)
    qint64 paletteOffset = 0;
    int paletteEntries = 0;
    int paletteEntrySize = 4;  // 3 in OS/2 1.x files
    qint64 dataOffset = 0;

    // The bytes the pixel data can take at most: what a decode reads of the file.
    qint64 maximumDataBytes() const;
};

// The header from the file's first bytes (kBmpHeadBytes are enough).
BmpHeader parseBmpHeader(std::string_view head);
constexpr size_t kBmpHeadBytes = 14 + 124 + 16;

// The pixels (QImage::Format_RGBA8888), from the whole file or as much of it as there is:
// what the file does not hold is left clear, and `damaged` says so.
struct BmpPixels {
    QImage pixels;
    bool damaged = false;
};
BmpPixels decodeBmpPixels(const BmpHeader& header, std::string_view file);

}  // namespace decoding
