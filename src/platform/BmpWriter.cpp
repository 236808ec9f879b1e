#include "platform/BmpWriter.h"

#include <QtEndian>
#include <cstring>
#include <limits>

using vips::VImage;

namespace {

constexpr qsizetype kHeadersSize = 14 + 40;
constexpr quint32 kDotsPerMetre = 3937;   // 100 dots per inch

struct Rows {
    uchar* pixels = nullptr;   // the first byte after the headers
    qsizetype stride = 0;
    int width = 0;
    int height = 0;
};

// Called by libvips' sink with the image's areas in order, each the image's full width.
int writeArea(VipsRegion* region, VipsRect* area, void* data) {
    const Rows& rows = *static_cast<const Rows*>(data);
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
        const uchar* from = VIPS_REGION_ADDR(region, 0, y);
        uchar* to = rows.pixels + rows.stride * (rows.height - 1 - y);
        for (int x = 0; x < rows.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return 0;
}

template <typename T>
uchar* put(uchar* at, T value) {
    qToLittleEndian(value, at);
    return at + sizeof(T);
}

}  // namespace

QByteArray encoding::encodeBmp(const VImage& rgb) {
    if (rgb.format() != VIPS_FORMAT_UCHAR || rgb.bands() != 3) throw vips::VError("BMP writer: 8-bit RGB only");
    const qsizetype stride = (qsizetype(rgb.width()) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = stride * rgb.height();
    if (kHeadersSize + pixelBytes > qsizetype(std::numeric_limits<quint32>::max()))
        throw vips::VError("BMP writer: the image is too large for a BMP file");
    QByteArray file(kHeadersSize + pixelBytes, Qt::Uninitialized);
    uchar* at = reinterpret_cast<uchar*>(file.data());
    at = put<quint16>(at, 0x4D42);   // "BM"
    at = put<quint32>(at, quint32(file.size()));
    at = put<quint32>(at, 0);
    at = put<quint32>(at, quint32(kHeadersSize));
    at = put<quint32>(at, 40);
    at = put<qint32>(at, rgb.width());
    at = put<qint32>(at, rgb.height());   // positive: bottom up
    at = put<quint16>(at, 1);
    at = put<quint16>(at, 24);
    at = put<quint32>(at, 0);   // no compression
    at = put<quint32>(at, quint32(pixelBytes));
    at = put<quint32>(at, kDotsPerMetre);
    at = put<quint32>(at, kDotsPerMetre);
    at = put<quint32>(at, 0);
    at = put<quint32>(at, 0);
    // The padding at each row's end is the only part the rows do not write.
    if (const qsizetype padding = stride - qsizetype(rgb.width()) * 3)
        for (int y = 0; y < rgb.height(); ++y) std::memset(at + stride * y + stride - padding, 0, size_t(padding));
    Rows rows{at, stride, rgb.width(), rgb.height()};
    if (vips_sink_disc(rgb.get_image(), writeArea, &rows) != 0) throw vips::VError();
    return file;
}
