// What a converted photo keeps: its colour profile, EXIF and XMP, upright, unless stripped.
#include "batch/core/BatchEngine.h"
#include "platform/Trace.h"
#include "support/PhotoFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs one sideways JPEG with a colour profile, EXIF and XMP through BatchEngine, once for each
// row of the table at the end, and reads back what the output carries. A row chooses the format,
// resizing and whether metadata is kept. The size is checked in every row; the metadata is then
// checked either as absent or as kept and brought in line with the turned pixels.
struct Conversion {
    const char* label;
    BitmapFileType format;
    bool resize;
    bool keepMetadata;
};

// GoogleTest prints a parameter through this, so a failure shows the label instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Conversion& c) { return out << c.label; }

class BatchPhotoMetadata : public ::testing::TestWithParam<Conversion> {};

TEST_P(BatchPhotoMetadata, KeepsTheDateAndCameraUprightOrNothingWhenStripped) {
    TempFolder folder;
    // Stored sideways (orientation 6): 60 wide, 40 high.
    const QString source = folder.file("sideways.jpg");
    photo::save(photo::withMetadata(photo::solid(60, 40, QColor(200, 120, 40)), photo::displayP3Profile(),
                                    photo::exifBlock(6), photo::xmpPacket(6), 6),
                source);
    BatchSettings settings;
    settings.outdir = folder.file("out");
    settings.convert = true;
    settings.format = GetParam().format;
    settings.quality = 0.9f;
    settings.resize = GetParam().resize;
    settings.resize_mode = 1;
    settings.longest = 30;
    settings.keep_metadata = GetParam().keepMetadata;
    BatchEngine engine(settings, {source});
    trace::Capture quiet;
    // The entry is run only after prepare() has returned a false value, which here means the job
    // can go on.
    ASSERT_FALSE(engine.prepare());
    const BatchEntryResult result = engine.runEntry(0);
    ASSERT_EQ(result.outcome, BatchEntryResult::Outcome::Created);

    // Turned upright, 60 by 40 becomes 40 by 60. With the longest side held to 30, both are
    // halved: 60 to 30 and 40 to 20.
    const QSize upright = GetParam().resize ? QSize(20, 30) : QSize(40, 60);
    const ImagePtr image = decodeImageFile(result.output);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().size(), upright);
    const photo::Carried carried = photo::carriedBy(result.output);
    // The size was checked before this branch because a stripped picture has no orientation tag
    // left to tell a viewer to turn it.
    if (!GetParam().keepMetadata) {
        EXPECT_FALSE(carried.hasExif);
        EXPECT_FALSE(carried.hasXmp);
        EXPECT_TRUE(carried.profile.isEmpty());
        return;
    }
    EXPECT_EQ(carried.camera, photo::kCamera);
    EXPECT_EQ(carried.dateTaken, photo::kDateTaken);
    // The pixels are already turned, so a tag still at 6 would make a viewer turn them again.
    EXPECT_EQ(carried.orientation, 1);
    EXPECT_EQ(carried.exifPixels, upright);
    EXPECT_FALSE(carried.hasThumbnail);
    EXPECT_EQ(carried.profile, photo::displayP3Profile());
    EXPECT_TRUE(carried.xmp.contains("tiff:Orientation=\"1\""));
}

INSTANTIATE_TEST_SUITE_P(Each, BatchPhotoMetadata,
                         ::testing::Values(Conversion{"Converted", BitmapFileType::JPEG, false, true},
                                           Conversion{"Resized", BitmapFileType::JPEG, true, true},
                                           Conversion{"Stripped", BitmapFileType::JPEG, false, false},
                                           Conversion{"ResizedAndStripped", BitmapFileType::JPEG, true, false},
                                           Conversion{"ResizedToTiff", BitmapFileType::TIFF, true, true},
                                           Conversion{"StrippedToTiff", BitmapFileType::TIFF, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
