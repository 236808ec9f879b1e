#pragma once

#include <QByteArray>
#include <QImage>

// Writes BMP files of every layout a reader meets, byte by byte, so a decoder can be tested
// against variants Qt's own writer never makes.
namespace bmpfixture {

enum class Header { Os2 = 12, Info = 40, V4 = 108, V5 = 124 };

enum class Layout {
    Palette1,
    Palette4,
    Palette8,
    Rle4,
    Rle8,
    Rgb555,           // 16 bits, no compression field: 5-5-5 by default
    Bitfields555,     // 16 bits with explicit masks
    Bitfields565,
    Rgb24,
    Rgb32,            // the fourth byte is padding
    Bitfields32Alpha  // masks with an alpha mask (V4/V5 headers)
};

struct Variant {
    Header header;
    Layout layout;
    bool topDown;
};

// `image` as a BMP of the given variant. Palette layouts take the image's distinct colours
// (at most what the depth holds); 16-bit layouts keep the top bits of each channel.
QByteArray encode(const QImage& image, Variant variant);

}  // namespace bmpfixture
