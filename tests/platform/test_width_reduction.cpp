// Our horizontal reduction against libvips' reduceh: the same pixels, byte for byte, for
// every band count, factor and loop.
#include "platform/WidthReduction.h"

#include <gtest/gtest.h>
#include <string>
#include <vips/vips8>

using vips::VImage;
using widthreduction::Loop;
using widthreduction::reduceWidth;

namespace {

// Grain over a few hard edges: the full 0-255 range, so clipping and rounding both show.
VImage testPicture(int width, int height, int bands, int seed) {
    VImage picture = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 90)->set("mean", 128)->set("seed", seed));
    for (int b = 1; b < bands; ++b)
        picture = picture.bandjoin(VImage::gaussnoise(width, height, VImage::option()->set("sigma", 40)->set("mean", 100)->set("seed", seed + b)));
    const VImage stripes = (VImage::xyz(width, height)[0] / 7 % 2) * 255;
    return ((picture + stripes) / 2 + picture / 2).cast(VIPS_FORMAT_UCHAR);
}

std::string bytesOf(const VImage& image) {
    size_t size = 0;
    void* data = image.write_to_memory(&size);
    std::string bytes(static_cast<const char*>(data), size);
    g_free(data);
    return bytes;
}

VImage libvipsReduction(const VImage& in, double factor, double gap) {
    return in.reduceh(factor, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)->set("gap", gap));
}

struct Case {
    const char* label;
    int width;
    int bands;
    double factor;
    double gap;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.label; }

class WidthReduction : public ::testing::TestWithParam<std::tuple<Case, Loop>> {};

// The factors a JPEG photo meets on the way to 1024 or 640 pixels after shrink-on-load, a
// whole factor, ones where the box shrink takes the whole part first, factors just over 1,
// widths where rounding drops or invents input pixels, and a one-pixel column.
INSTANTIATE_TEST_SUITE_P(
    Each, WidthReduction,
    ::testing::Combine(::testing::Values(Case{"Rgb2_94", 3010, 3, 2.939453125, 2.0}, Case{"Rgb3_83", 2448, 3, 3.825, 2.0},
                                         Case{"Grey2", 400, 1, 2.0, 2.0}, Case{"GreyAlpha1_5", 301, 2, 1.5, 2.0},
                                         Case{"Rgba7_3BoxFirst", 733, 4, 7.3, 2.0}, Case{"Rgb5NoGap", 500, 3, 5.0, 0.0},
                                         Case{"Rgb1_01", 257, 3, 1.01, 2.0}, Case{"Rgb1_37Rounding", 93, 3, 1.37, 2.0},
                                         Case{"Rgb13ToOne", 13, 3, 13.0, 2.0}, Case{"Rgb40NoGap", 640, 3, 40.0, 0.0},
                                         Case{"OnePixelWide", 1, 3, 1.5, 2.0}),
                       ::testing::Values(Loop::Vector, Loop::Portable)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).label) + (std::get<1>(info.param) == Loop::Vector ? "Vector" : "Portable");
    });

TEST_P(WidthReduction, GivesLibvipsPixels) {
    const auto& [c, loop] = GetParam();
    const VImage in = testPicture(c.width, 37, c.bands, c.width);
    const VImage expected = libvipsReduction(in, c.factor, c.gap);
    const VImage ours = reduceWidth(in, c.factor, c.gap, loop);
    ASSERT_EQ(ours.width(), expected.width());
    ASSERT_EQ(ours.height(), expected.height());
    ASSERT_EQ(ours.bands(), expected.bands());
    EXPECT_TRUE(bytesOf(ours) == bytesOf(expected));
}

TEST(WidthReductionOf, OtherImagesGoThroughLibvips) {
    const VImage wide = testPicture(300, 20, 3, 1).cast(VIPS_FORMAT_USHORT) * 200;  // 16-bit
    const VImage manyBands = testPicture(300, 20, 5, 2);
    for (const VImage& in : {wide, manyBands}) {
        const VImage ours = reduceWidth(in, 2.5, 2.0);
        EXPECT_EQ(ours.format(), in.format());
        EXPECT_TRUE(bytesOf(ours) == bytesOf(libvipsReduction(in, 2.5, 2.0)));
    }
}

TEST(WidthReductionOf, AFactorOfOneIsTheImageAndBadArgumentsThrow) {
    const VImage in = testPicture(50, 10, 3, 3);
    EXPECT_EQ(reduceWidth(in, 1.0, 2.0).get_image(), in.get_image());
    EXPECT_THROW(reduceWidth(in, 0.5, 2.0), vips::VError);
    EXPECT_THROW(reduceWidth(in, 2.0, 0.5), vips::VError);
    EXPECT_THROW(reduceWidth(in, 200.0, 0.0), vips::VError);  // nothing left
}

// Computed by libvips' threads in small tiles, each region starting anywhere in the row.
TEST(WidthReductionOf, TilesAgreeWithStrips) {
    const VImage in = testPicture(1200, 300, 3, 4);
    const VImage reduced = reduceWidth(in, 2.7, 2.0);
    const VImage tiled = reduced.tilecache(VImage::option()->set("tile_width", 16)->set("tile_height", 8)->set("threaded", true));
    EXPECT_TRUE(bytesOf(tiled.copy_memory()) == bytesOf(libvipsReduction(in, 2.7, 2.0)));
}

}  // namespace
