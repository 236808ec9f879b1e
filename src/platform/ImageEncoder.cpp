#include "platform/ImageCodec.h"

#include "platform/BmpWriter.h"
#include "platform/ColourProfile.h"
#include "platform/ImageEncoding.h"
#include "platform/Jpeg2000Writer.h"
#include "platform/OutputMetadata.h"
#include "platform/PngWriter.h"
#include "platform/TiffExif.h"
#include "platform/TiffWriter.h"
#include "platform/Trace.h"
#include "platform/VipsBridge.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <glib.h>

using vips::VImage;

// How each type uses the compression factor (clamped to 0..1):
//   JPEG       quality Q = round(factor x 100), at least 1 (libvips halves chroma below Q 90).
//   JPEG 2000  the same Q as a PSNR target in dB, held at 65 (see Jpeg2000Writer.h); factor 1 is
//              lossless.
//   PNG        ignored: lossless, the "up" row filter, deflated at level 2 by libdeflate (see
//              PngWriter.h): on photos a tenth smaller than zlib at level 2, in a little less time.
//   TIFF       ignored: lossless, deflate.
//   GIF        ignored: at most 256 colours picked by libvips' quantiser with its default
//              dithering; each pixel is either fully clear or opaque.
//   BMP        ignored: 24-bit, uncompressed.
// JPEG and BMP have no alpha, so transparent images are flattened onto white first.
//
// Metadata, when kept: JPEG, PNG and TIFF get the ICC profile with the pixels as they are,
// the XMP packet and the EXIF block, with the orientation 1 (the pixels are upright), the
// output's pixel dimensions and no EXIF thumbnail. TIFF is written by our own strip writer
// (see TiffWriter.h); libtiff then adds the EXIF as EXIF and GPS IFDs (see TiffExif.h).
// JPEG 2000, GIF and BMP hold none of them here: their pixels are turned into sRGB, as are
// every type's when metadata is stripped.

namespace encoding {

bool holdsMetadata(BitmapFileType type) {
    return type == BitmapFileType::JPEG || type == BitmapFileType::PNG || type == BitmapFileType::TIFF;
}

float clampedFactor(float compressionFactor) {
    return std::isnan(compressionFactor) ? 0.0f : std::clamp(compressionFactor, 0.0f, 1.0f);
}

const char* typeName(BitmapFileType type) {
    switch (type) {
        case BitmapFileType::TIFF: return "TIFF";
        case BitmapFileType::BMP: return "BMP";
        case BitmapFileType::GIF: return "GIF";
        case BitmapFileType::JPEG: return "JPEG";
        case BitmapFileType::PNG: return "PNG";
        case BitmapFileType::JPEG2000: return "JPEG 2000";
    }
    return "an unknown type";
}

}  // namespace encoding

using namespace encoding;

namespace {

int quality(float factor) { return std::clamp(int(std::lround(factor * 100.0f)), 1, 100); }

bool keepsAlpha(BitmapFileType type) { return type != BitmapFileType::JPEG && type != BitmapFileType::BMP; }

void setBlob(VImage& in, const char* field, const QByteArray& bytes) {
    if (!bytes.isEmpty()) vips_image_set_blob_copy(in.get_image(), field, bytes.constData(), size_t(bytes.size()));
}

void attachMetadata(VImage& in, const ImageMetadata& metadata, const QByteArray& exif) {
    setBlob(in, VIPS_META_ICC_NAME, metadata.iccProfile);
    setBlob(in, VIPS_META_EXIF_NAME, exif);
    setBlob(in, VIPS_META_XMP_NAME, xmpForOutput(metadata.xmp));
    in.set(VIPS_META_ORIENTATION, 1);
}

// libtiff adds the EXIF to the TIFF our writer made. Should that fail, the picture is
// still worth more than its EXIF.
void addExif(const vips::VTarget& tiff, const QByteArray& exif) {
    try {
        addExifToTiff(tiff, exif);
    } catch (const std::runtime_error& error) {
        trace::log(QStringLiteral("TIFF written without its EXIF: %1").arg(QString::fromLocal8Bit(error.what())));
    }
}

// Writes what the target still buffers; ending it again does nothing.
void end(const vips::VTarget& target) {
    if (vips_target_end(target.get_target()) != 0) throw vips::VError();
}

// The image as the saver should see it: opaque on white when the type has no alpha.
VImage prepared(const Image& image, BitmapFileType type) {
    const VImage in = toVips(image);
    if (!image.hasAlpha() || keepsAlpha(type)) return in;
    return in.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
}

}  // namespace

void encoding::save(VImage in, const ImageMetadata& metadata, BitmapFileType type, float factor, bool keepMetadata,
                    const vips::VTarget& target) {
    // Only what is set here reaches the saver, whatever the pixels' source left on them.
    in = in.copy(VImage::option()
                     ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                     ->set("xres", 1.0)
                     ->set("yres", 1.0)
                     ->set("xoffset", 0)
                     ->set("yoffset", 0));
    if (gchar** fields = vips_image_get_fields(in.get_image())) {
        for (gchar** field = fields; *field; ++field) vips_image_remove(in.get_image(), *field);
        g_strfreev(fields);
    }
    const QByteArray exif = keepMetadata ? exifForOutput(metadata.exif, QSize(in.width(), in.height())) : QByteArray();
    if (keepMetadata) attachMetadata(in, metadata, exif);
    // libvips' savers: metadata attached above, or none.
    const auto saverOptions = [&] { return VImage::option()->set("strip", !keepMetadata); };
    switch (type) {
        case BitmapFileType::TIFF:
            saveTiff(in, target);
            if (!exif.isEmpty()) addExif(target, exif);
            break;
        case BitmapFileType::PNG: savePng(in, target); break;
        case BitmapFileType::BMP: saveBmp(in, target); break;
        case BitmapFileType::JPEG: in.write_to_target(".jpg", target, saverOptions()->set("Q", quality(factor))); break;
        case BitmapFileType::JPEG2000: saveJpeg2000(in, quality(factor), factor >= 1.0f, target); break;
        case BitmapFileType::GIF: in.write_to_target(".gif", target, saverOptions()); break;
    }
    end(target);   // libvips' savers have ended it already
}

QByteArray encoding::savedBytes(const std::function<void(const vips::VTarget&)>& save) {
    const vips::VTarget target = vips::VTarget::new_to_memory();
    save(target);
    end(target);
    VipsBlob* blob = nullptr;
    g_object_get(target.get_target(), "blob", &blob, nullptr);
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    vips_area_unref(VIPS_AREA(blob));
    return bytes;
}

std::optional<QByteArray> encodeImage(const Image& image, BitmapFileType type, float compressionFactor,
                                      MetadataPolicy metadata) {
    if (image.pixels().isNull()) {
        trace::log(QStringLiteral("Cannot encode as %1: the image is empty").arg(typeName(type)));
        return std::nullopt;
    }
    const float factor = clampedFactor(compressionFactor);
    try {
        const bool keep = metadata == MetadataPolicy::Keep && holdsMetadata(type);
        // Shares the pixels when they stay as they are.
        const Image output = keep ? image : inSrgb(image);
        const VImage in = prepared(output, type);   // for BMP, three bands: no alpha is left
        return savedBytes(
            [&](const vips::VTarget& target) { save(in, output.metadata(), type, factor, keep, target); });
    } catch (const vips::VError& error) {
        trace::log(QStringLiteral("Cannot encode as %1: %2").arg(typeName(type), vipsErrorMessage(error)));
    } catch (const std::exception& error) {
        trace::log(QStringLiteral("Cannot encode as %1: %2").arg(typeName(type), QString::fromLocal8Bit(error.what())));
    }
    return std::nullopt;
}
