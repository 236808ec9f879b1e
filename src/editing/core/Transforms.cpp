#include "editing/core/Transforms.h"

#include "editing/core/PixelWork.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// Square blocks small enough that a block of source rows stays in the L1 cache while
// its columns are read.
constexpr int kBlock = 64;

// Pixels as 32-bit words, rows packed (Image and newPackedImage guarantee it). Taken once,
// before any thread starts, so no thread calls QImage's detaching accessors.
struct Pixels {
    uint32_t* data;
    int width;
    int height;
    uint32_t* row(int y) const { return data + qsizetype(y) * width; }
};

Pixels view(QImage& image) { return {reinterpret_cast<uint32_t*>(image.bits()), image.width(), image.height()}; }
// Sources are only read through it; constBits() never detaches (copies) shared pixels.
Pixels view(const QImage& image) {
    return {reinterpret_cast<uint32_t*>(const_cast<uchar*>(image.constBits())), image.width(), image.height()};
}

// Destination row c is source column c (clockwise) or W - 1 - c, read bottom to top
// (clockwise) or top to bottom, block by block.
void rotateColumns(Pixels src, Pixels dst, bool clockwise, int firstColumn, int endColumn) {
    const int w = src.width;
    const int h = src.height;
    for (int c0 = firstColumn; c0 < endColumn; c0 += kBlock) {
        const int c1 = std::min(c0 + kBlock, endColumn);
        for (int r0 = 0; r0 < h; r0 += kBlock) {
            const int r1 = std::min(r0 + kBlock, h);
            for (int c = c0; c < c1; ++c) {
                const uint32_t* column = src.data + c;
                if (clockwise) {
                    uint32_t* out = dst.row(c) + (h - 1);
                    for (int r = r0; r < r1; ++r) out[-r] = column[qsizetype(r) * w];
                } else {
                    uint32_t* out = dst.row(w - 1 - c);
                    for (int r = r0; r < r1; ++r) out[r] = column[qsizetype(r) * w];
                }
            }
        }
    }
}

void flipRows(Pixels src, Pixels dst, bool upsideDown, int firstRow, int endRow) {
    for (int y = firstRow; y < endRow; ++y) {
        if (upsideDown)
            std::memcpy(dst.row(y), src.row(src.height - 1 - y), size_t(src.width) * 4);
        else
            std::reverse_copy(src.row(y), src.row(y) + src.width, dst.row(y));
    }
}

// The R, G, B and A bytes of an opaque grey pixel read as one word.
constexpr uint32_t opaqueGrey(uint32_t grey) {
    if constexpr (std::endian::native == std::endian::little)
        return grey * 0x00010101u | 0xff000000u;
    else
        return grey * 0x01010100u | 0xffu;
}

// Each channel's product as the formula computes it, so summing them in the formula's
// order gives the same doubles; looking them up was a fifth faster than multiplying.
struct GreyWeights {
    std::array<double, 256> red, green, blue;
    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            red[v] = v * 0.299;
            green[v] = v * 0.587;
            blue[v] = v * 0.114;
        }
    }
};

// Adding 1.5 x 2^52 leaves rint(sum) in the low bits of the double (sums are below 2^31),
// rounded as rint rounds: to nearest, half-way to even. A fifth faster than std::rint.
uint32_t roundedGrey(double sum) { return uint32_t(std::bit_cast<uint64_t>(sum + 0x1.8p52)); }

void greyRows(Pixels src, Pixels dst, int firstRow, int endRow) {
    static const GreyWeights weights;
    for (int y = firstRow; y < endRow; ++y) {
        const uchar* in = reinterpret_cast<const uchar*>(src.row(y));
        uint32_t* out = dst.row(y);
        for (int x = 0; x < src.width; ++x, in += 4)
            out[x] = opaqueGrey(roundedGrey((weights.red[in[0]] + weights.green[in[1]]) + weights.blue[in[2]]));
    }
}

}  // namespace

ImagePtr rotateImage(const Image& source, bool clockwise) {
    trace::line(clockwise ? QStringLiteral("Giro 90") : QStringLiteral("Giro -90"));
    const QImage& pixels = source.pixels();
    QImage result = newPackedImage(pixels.height(), pixels.width(), pixels.format());
    const Pixels src = view(pixels), dst = view(result);
    splitInTwo(src.width, qint64(src.width) * src.height,
               [=](int begin, int end) { rotateColumns(src, dst, clockwise, begin, end); });
    return std::make_shared<const Image>(std::move(result), QSizeF(src.height, src.width), source.metadata());
}

ImagePtr flipImage(const Image& source, bool horizontal) {
    const QImage& pixels = source.pixels();
    QImage result = newPackedImage(pixels.width(), pixels.height(), pixels.format());
    const Pixels src = view(pixels), dst = view(result);
    splitInTwo(src.height, qint64(src.width) * src.height,
               [=](int begin, int end) { flipRows(src, dst, horizontal, begin, end); });
    return std::make_shared<const Image>(std::move(result), source.size(), source.metadata());
}

ImagePtr rgb2grayscale(const Image& source) {
    const QImage& pixels = source.pixels();
    QImage result = newPackedImage(pixels.width(), pixels.height(), QImage::Format_RGBX8888);
    const Pixels src = view(pixels), dst = view(result);
    splitInTwo(src.height, qint64(src.width) * src.height,
               [=](int begin, int end) { greyRows(src, dst, begin, end); });
    return std::make_shared<const Image>(std::move(result), source.size(), source.metadata());
}
