/*
 * Makes test images for the writers and decodes what they wrote, with the pixels held in memory.
 */
#include "support/WriterFixtures.h"

#include <vector>

using vips::VImage;

VImage bandPattern(int width, int height, int bands) {
    const VImage x = VImage::xyz(width, height)[0], y = VImage::xyz(width, height)[1];
    std::vector<VImage> planes;
    // At x 10, y 5, band 0 holds 30 + 35 = 65 and band 1 holds 40 + 40 + 50 = 130.
    for (int band = 0; band < bands; ++band) planes.push_back((x * (band + 3) + y * (band + 7) + band * 50) % 256);
    const auto interpretation = bands < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    return VImage::bandjoin(planes).cast(VIPS_FORMAT_UCHAR).copy(
        VImage::option()->set("interpretation", interpretation)->set("xres", 1.0)->set("yres", 1.0));
}

VImage decodedAtOnce(const QByteArray& file) {
    return VImage::new_from_buffer(file.constData(), size_t(file.size()), "").copy_memory();
}
