#pragma once

#include "editing/core/PixelWork.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// Pixels of four T values each, rows packed.
template <typename T>
struct PixelBlock {
    PixelMemory<T> values;
    int width = 0;
    int height = 0;
};

// The average of each box.width() x box.height() block of `source` (the last column and
// row of blocks partial), rounded to nearest, after `load(bytes)` has turned each pixel's
// four bytes into four values (a std::array<uint32_t, 4>).
template <typename T, typename Load>
PixelBlock<T> boxShrink(const QImage& source, QSize box, Load load) {
    const int w = source.width(), h = source.height();
    const int bw = box.width(), bh = box.height();
    PixelBlock<T> result{nullptr, (w + bw - 1) / bw, (h + bh - 1) / bh};
    result.values = newPixelMemory<T>(size_t(result.width) * result.height * 4);
    T* const out = result.values.get();
    const int outWidth = result.width;
    splitInTwo(result.height, qint64(w) * h, [&, out](int begin, int end) {
        std::vector<uint64_t> sums(size_t(outWidth) * 4);
        for (int oy = begin; oy < end; ++oy) {
            T* outRow = out + size_t(oy) * outWidth * 4;
            if (bw == 1 && bh == 1) {  // nothing to average
                const uchar* row = source.constScanLine(oy);
                for (int x = 0; x < w; ++x) {
                    const auto v = load(row + x * 4);
                    for (int k = 0; k < 4; ++k) outRow[x * 4 + k] = T(v[k]);
                }
                continue;
            }
            std::fill(sums.begin(), sums.end(), 0);
            const int y0 = oy * bh, y1 = std::min(y0 + bh, h);
            for (int y = y0; y < y1; ++y) {
                const uchar* row = source.constScanLine(y);
                for (int ox = 0; ox < outWidth; ++ox) {
                    // Four scalars stay in registers: sums in memory (the byte reads could
                    // alias them) or in an array (spilled for the vector adds) ran 3x slower.
                    uint64_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                    for (int x = ox * bw, x1 = std::min(x + bw, w); x < x1; ++x) {
                        const auto v = load(row + x * 4);
                        s0 += v[0], s1 += v[1], s2 += v[2], s3 += v[3];
                    }
                    uint64_t* sum = &sums[size_t(ox) * 4];
                    sum[0] += s0, sum[1] += s1, sum[2] += s2, sum[3] += s3;
                }
            }
            // One division per row: a division for each value would cost more than the sums.
            const double full = 1.0 / (bw * (y1 - y0));
            const double last = 1.0 / ((w - (outWidth - 1) * bw) * (y1 - y0));
            for (int ox = 0; ox < outWidth; ++ox) {
                const double inverse = ox + 1 < outWidth ? full : last;
                for (int k = 0; k < 4; ++k) outRow[ox * 4 + k] = T(double(sums[ox * 4 + k]) * inverse + 0.5);
            }
        }
    });
    return result;
}
