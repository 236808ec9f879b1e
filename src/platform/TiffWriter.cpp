/*
 * Encodes an 8-bit RGB or RGBA image as a deflated TIFF. saveTiff() opens the target, sets the
 * tags, which must be in place before the first strip, then compresses batches of rows as strips
 * and writes the directory last. libtiff's messages gather in `file.error`, which is looked at
 * once more after closing.
 */
#include "platform/TiffWriter.h"

#include "platform/RowBatches.h"
#include "platform/TiffTarget.h"

#include <cstring>

using vips::VImage;
using namespace tifftarget;

namespace {

constexpr uint32_t kRowsPerStrip = 128;
constexpr int kDeflateLevel = 6;

// As libvips writes it: pixels per inch when the image says so, else per centimetre.
void setResolution(TIFF* tiff, const VImage& in) {
    const char* unit = nullptr;
    const bool inches = vips_image_get_typeof(in.get_image(), "resolution-unit") &&
                        vips_image_get_string(in.get_image(), "resolution-unit", &unit) == 0 &&
                        std::strcmp(unit, "in") == 0;
    // libvips keeps resolution in pixels per millimetre: 11.811 becomes about 300 per inch or
    // 118.11 per centimetre.
    const double perMillimetre = inches ? 25.4 : 10.0;
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, inches ? RESUNIT_INCH : RESUNIT_CENTIMETER);
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, in.xres() * perMillimetre);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, in.yres() * perMillimetre);
}

void setBlob(TIFF* tiff, const VImage& in, const char* field, ttag_t tag) {
    const void* data = nullptr;
    size_t size = 0;
    if (vips_image_get_typeof(in.get_image(), field) && vips_image_get_blob(in.get_image(), field, &data, &size) == 0)
        TIFFSetField(tiff, tag, uint32_t(size), data);
}

}  // namespace

void encoding::saveTiff(const VImage& in, const vips::VTarget& target) {
    if (in.format() != VIPS_FORMAT_UCHAR || (in.bands() != 3 && in.bands() != 4))
        throw vips::VError("TIFF writer: 8-bit RGB or RGBA only");
    // Declared outside the block below, since closing the TIFF still uses it and its error is read
    // afterwards.
    TargetFile file{target.get_target(), {}};
    const size_t rowBytes = size_t(in.width()) * size_t(in.bands());
    {
        const TiffPtr tiff = open(file, "w");
        if (!tiff) throw vips::VError("TIFF writer: " + file.error);
        TIFF* t = tiff.get();
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(in.width()));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(in.height()));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, in.bands());
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        if (in.bands() == 4) {
            const uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &alpha);
        }
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        // This tag and the predictor belong to the deflate codec, so libtiff takes them only once
        // the compression is set.
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, kDeflateLevel);
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        setResolution(t, in);
        setBlob(t, in, VIPS_META_ICC_NAME, TIFFTAG_ICCPROFILE);
        setBlob(t, in, VIPS_META_XMP_NAME, TIFFTAG_XMLPACKET);
        // Each strip compressed whole as it fills.
        const auto writeStrip = [&](unsigned char* rows, int top, int count) {
            // Batches are as high as strips, so top 256 is strip 2. In an image of 300 rows that
            // last strip holds 44.
            return TIFFWriteEncodedStrip(t, uint32_t(top) / kRowsPerStrip, rows, tmsize_t(size_t(count) * rowBytes)) >= 0;
        };
        // Without a message from libtiff the failure is taken as libvips' own, and VError()
        // carries its error buffer.
        if (!writeRowBatches(in, int(kRowsPerStrip), writeStrip) && file.error.empty()) throw vips::VError();
        // `file.error` is tested a second time because TIFFWriteDirectory may have filled it
        // during the call.
        if (file.error.empty() && !TIFFWriteDirectory(t) && file.error.empty()) file.error = "cannot write the directory";
    }
    // Tested after the block because TIFFClose can still write, and fail.
    if (!file.error.empty()) {
        vips_error_clear();   // libtiff's reason says more than the target's
        throw vips::VError("TIFF writer: " + file.error);
    }
}
