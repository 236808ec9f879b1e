#include "platform/BmpWriter.h"

#include <QtEndian>
#include <array>
#include <limits>
#include <vector>

using vips::VImage;

namespace {

constexpr size_t kHeadersSize = 14 + 40;
constexpr quint32 kDotsPerMetre = 3937;   // 100 dots per inch

struct Rows {
    VipsTarget* target = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    std::vector<uchar> block;   // an area's rows as the file holds them
};

// Called by libvips' sink with the image's areas in order, each the image's full width.
// Bottom up, an area's rows are one run of the file, in reverse order.
int writeArea(VipsRegion* region, VipsRect* area, void* data) {
    Rows& rows = *static_cast<Rows*>(data);
    rows.block.assign(rows.stride * size_t(area->height), 0);
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
        const uchar* from = VIPS_REGION_ADDR(region, 0, y);
        uchar* to = rows.block.data() + rows.stride * size_t(VIPS_RECT_BOTTOM(area) - 1 - y);
        for (int x = 0; x < rows.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    const off_t at = off_t(kHeadersSize + rows.stride * size_t(rows.height - VIPS_RECT_BOTTOM(area)));
    if (vips_target_seek(rows.target, at, SEEK_SET) != at) return -1;
    return vips_target_write(rows.target, rows.block.data(), rows.block.size());
}

template <typename T>
uchar* put(uchar* at, T value) {
    qToLittleEndian(value, at);
    return at + sizeof(T);
}

}  // namespace

void encoding::saveBmp(const VImage& rgb, const vips::VTarget& target) {
    if (rgb.format() != VIPS_FORMAT_UCHAR || rgb.bands() != 3) throw vips::VError("BMP writer: 8-bit RGB only");
    const size_t stride = (size_t(rgb.width()) * 3 + 3) & ~size_t(3);
    const size_t pixelBytes = stride * size_t(rgb.height());
    if (kHeadersSize + pixelBytes > std::numeric_limits<quint32>::max())
        throw vips::VError("BMP writer: the image is too large for a BMP file");
    std::array<uchar, kHeadersSize> headers;
    uchar* at = headers.data();
    at = put<quint16>(at, 0x4D42);   // "BM"
    at = put<quint32>(at, quint32(kHeadersSize + pixelBytes));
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
    put<quint32>(at, 0);
    VipsTarget* out = target.get_target();
    if (vips_target_seek(out, 0, SEEK_SET) != 0 || vips_target_write(out, headers.data(), headers.size()) != 0)
        throw vips::VError();
    Rows rows{out, stride, rgb.width(), rgb.height(), {}};
    if (vips_sink_disc(rgb.get_image(), writeArea, &rows) != 0) throw vips::VError();
    // The file's end, for whatever the caller writes next.
    if (vips_target_seek(out, 0, SEEK_END) < 0) throw vips::VError();
}
