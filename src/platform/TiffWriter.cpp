#include "platform/TiffWriter.h"

#include "platform/TiffTarget.h"

#include <cstring>
#include <vector>

using vips::VImage;
using namespace tifftarget;

namespace {

constexpr uint32_t kRowsPerStrip = 128;
constexpr int kDeflateLevel = 6;

// Rows gathered from libvips' areas into whole strips, each compressed as it fills.
struct Strips {
    TIFF* tiff = nullptr;
    size_t rowBytes = 0;
    int height = 0;
    std::vector<unsigned char> buffer;
    uint32_t rows = 0;
    uint32_t next = 0;
};

// Called by libvips' sink with the image's areas in order, top to bottom, each the
// image's full width.
int writeArea(VipsRegion* region, VipsRect* area, void* data) {
    Strips& strips = *static_cast<Strips*>(data);
    for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
        std::memcpy(strips.buffer.data() + strips.rows * strips.rowBytes, VIPS_REGION_ADDR(region, 0, y),
                    strips.rowBytes);
        if (++strips.rows < kRowsPerStrip && y < strips.height - 1) continue;
        if (TIFFWriteEncodedStrip(strips.tiff, strips.next++, strips.buffer.data(),
                                  tmsize_t(strips.rows * strips.rowBytes)) < 0)
            return -1;
        strips.rows = 0;
    }
    return 0;
}

// As libvips writes it: pixels per inch when the image says so, else per centimetre.
void setResolution(TIFF* tiff, const VImage& in) {
    const char* unit = nullptr;
    const bool inches = vips_image_get_typeof(in.get_image(), "resolution-unit") &&
                        vips_image_get_string(in.get_image(), "resolution-unit", &unit) == 0 &&
                        std::strcmp(unit, "in") == 0;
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
    TargetFile file{target.get_target(), {}};
    Strips strips;
    strips.rowBytes = size_t(in.width()) * size_t(in.bands());
    strips.height = in.height();
    strips.buffer.resize(strips.rowBytes * kRowsPerStrip);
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
        TIFFSetField(t, TIFFTAG_ZIPQUALITY, kDeflateLevel);
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
        setResolution(t, in);
        setBlob(t, in, VIPS_META_ICC_NAME, TIFFTAG_ICCPROFILE);
        setBlob(t, in, VIPS_META_XMP_NAME, TIFFTAG_XMLPACKET);
        strips.tiff = t;
        if (vips_sink_disc(in.get_image(), writeArea, &strips) != 0 && file.error.empty()) throw vips::VError();
        if (file.error.empty() && !TIFFWriteDirectory(t) && file.error.empty()) file.error = "cannot write the directory";
    }
    if (!file.error.empty()) {
        vips_error_clear();   // libtiff's reason says more than the target's
        throw vips::VError("TIFF writer: " + file.error);
    }
}
