#include "platform/RowBatches.h"

#include <cstring>
#include <vector>

namespace {

struct Batches {
    const encoding::RowBatchWriter* write = nullptr;
    size_t rowBytes = 0;
    int height = 0;
    int batch = 0;
    std::vector<unsigned char> rows;
    int top = 0;      // the image row that rows[0] holds
    int filled = 0;
};

// Called by libvips' sink with the image's areas in order, top to bottom, each the
// image's full width.
int gatherArea(VipsRegion* region, VipsRect* area, void* data) {
    Batches& b = *static_cast<Batches*>(data);
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
        std::memcpy(b.rows.data() + size_t(b.filled) * b.rowBytes, VIPS_REGION_ADDR(region, 0, y), b.rowBytes);
        if (++b.filled < b.batch && y < b.height - 1) continue;
        if (!(*b.write)(b.rows.data(), b.top, b.filled)) return -1;
        b.top += b.filled;
        b.filled = 0;
    }
    return 0;
}

}  // namespace

bool encoding::writeRowBatches(const vips::VImage& in, int batch, const RowBatchWriter& write) {
    Batches b;
    b.write = &write;
    b.rowBytes = VIPS_IMAGE_SIZEOF_LINE(in.get_image());
    b.height = in.height();
    b.batch = batch;
    b.rows.resize(b.rowBytes * size_t(batch));
    return vips_sink_disc(in.get_image(), gatherArea, &b) == 0;
}
