#include "platform/ImageCodec.h"

#include "platform/Trace.h"
#include "platform/VipsBridge.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>
#include <glib.h>

using vips::VImage;

// How each type uses the compression factor (clamped to 0..1):
//   JPEG       quality Q = round(factor x 100), at least 1 (libvips halves chroma below Q 90).
//   JPEG 2000  the same Q, lossy; factor 1 is lossless.
//   PNG        ignored: lossless, zlib level 6, no row filtering.
//   TIFF       ignored: lossless, deflate.
//   GIF        ignored: at most 256 colours picked by libvips' quantiser with its default
//              dithering; each pixel is either fully clear or opaque.
//   BMP        ignored: 24-bit, uncompressed.
// JPEG and BMP have no alpha, so transparent images are flattened onto white first. No
// metadata is written, so no orientation either: the pixels are already upright.

namespace {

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

int quality(float factor) { return std::clamp(int(std::lround(factor * 100.0f)), 1, 100); }

bool keepsAlpha(BitmapFileType type) { return type != BitmapFileType::JPEG && type != BitmapFileType::BMP; }

// The image as the saver should see it: opaque on white when the type has no alpha.
VImage prepared(const Image& image, BitmapFileType type) {
    const VImage in = toVips(image);
    if (!image.hasAlpha() || keepsAlpha(type)) return in;
    return in.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
}

QByteArray encodeWithVips(const Image& image, BitmapFileType type, float factor) {
    const VImage in = prepared(image, type);
    vips::VOption* options = VImage::option()->set("strip", true);
    const char* suffix = "";
    switch (type) {
        case BitmapFileType::JPEG:
            suffix = ".jpg";
            options->set("Q", quality(factor));
            break;
        case BitmapFileType::JPEG2000:
            suffix = ".jp2";
            options->set("Q", quality(factor))->set("lossless", factor >= 1.0f);
            break;
        case BitmapFileType::PNG:
            suffix = ".png";
            options->set("compression", 6)->set("filter", VIPS_FOREIGN_PNG_FILTER_NONE);
            break;
        case BitmapFileType::TIFF:
            suffix = ".tif";
            options->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE);
            break;
        case BitmapFileType::GIF: suffix = ".gif"; break;
        case BitmapFileType::BMP: break;
    }
    void* data = nullptr;
    size_t size = 0;
    in.write_to_buffer(suffix, &data, &size, options);
    QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    g_free(data);
    return bytes;
}

std::optional<QByteArray> encodeBmp(const Image& image) {
    const ImagePtr opaque = image.hasAlpha() ? fromVips(prepared(image, BitmapFileType::BMP)) : nullptr;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (writer.write((opaque ? *opaque : image).pixels().convertToFormat(QImage::Format_RGB888))) return bytes;
    trace::log(QStringLiteral("Cannot encode as BMP: %1").arg(writer.errorString()));
    return std::nullopt;
}

}  // namespace

std::optional<QByteArray> encodeImage(const Image& image, BitmapFileType type, float compressionFactor) {
    if (image.pixels().isNull()) {
        trace::log(QStringLiteral("Cannot encode as %1: the image is empty").arg(typeName(type)));
        return std::nullopt;
    }
    const float factor = std::isnan(compressionFactor) ? 0.0f : std::clamp(compressionFactor, 0.0f, 1.0f);
    try {
        if (type == BitmapFileType::BMP) return encodeBmp(image);
        return encodeWithVips(image, type, factor);
    } catch (const vips::VError& error) {
        trace::log(QStringLiteral("Cannot encode as %1: %2").arg(typeName(type), vipsErrorMessage(error)));
    } catch (const std::exception& error) {
        trace::log(QStringLiteral("Cannot encode as %1: %2").arg(typeName(type), QString::fromLocal8Bit(error.what())));
    }
    return std::nullopt;
}
