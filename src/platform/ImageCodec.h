#pragma once

#include "platform/FileIdentity.h"
#include "platform/Image.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

// The encoder's file types, numbered as the output format table names them.
enum class BitmapFileType : int { TIFF = 0, BMP = 1, GIF = 2, JPEG = 3, PNG = 4, JPEG2000 = 5 };

// Decodes a JPEG, PNG, GIF (first frame), BMP, TIFF, JPEG 2000, WebP, HEIF (HEIC), AVIF or
// JPEG XL file (the first image of several) into 8-bit RGB, turned upright by its EXIF
// orientation. RGB pixels stay in the colour space of their ICC profile, which the image
// carries with the EXIF and XMP blocks; the rest become sRGB (CMYK through its profile).
// A file read only in part (cut off, corrupt) gives what could be read, marked damaged().
// Returns null when the file is not a regular file, is of another kind, declares more
// pixels than the budget allows, or does not decode; the reason goes to the log.
ImagePtr decodeImageFile(const QString& path);

// For decoding ahead of need, on any thread: decodes like decodeImageFile, but a failure
// gives nothing and says nothing (whoever needs the file later decodes it and reports).
// Also tells which file was decoded: the identity of the very descriptor read.
struct IdentifiedImage {
    ImagePtr image;
    FileIdentity identity;
};
std::optional<IdentifiedImage> decodeImageFileSilently(const QString& path);

// For an image about to be scaled: decodes like decodeImageFile (the same checks, kinds,
// budget and orientation), but first asks `targetFor`, once, the size wanted for the file's
// upright pixel size: after the header and before any pixel is read (a BMP, which Qt reads
// whole, after the read). When that size is smaller, libvips decodes straight to it,
// rounded: shrink-on-load where the format has it (JPEG), then Lanczos 3. Otherwise the
// whole image is decoded. Callers still resize to the exact size; this may be a pixel off.
using TargetSizeFor = std::function<QSizeF(QSizeF sourceSize)>;
ImagePtr decodeImageFileForSize(const QString& path, const TargetSizeFor& targetFor);

// For thumbnails, on any thread: decodes like decodeImageFileForSize to the largest size
// that fits in `box` with the image's proportions (never enlarged), its colours in sRGB.
// A failure gives nothing and says nothing. The identity is that of the file read.
std::optional<IdentifiedImage> decodeThumbnailSilently(const QString& path, QSize box);

// Whether an output keeps what the image carries besides its pixels.
enum class MetadataPolicy {
    Keep,  // the ICC profile, EXIF and XMP, in the types that hold them
    Strip  // none of them, the pixels turned into sRGB
};

// Encodes into the given type. `compressionFactor` (0 to 1, clamped) is the quality
// for JPEG and JPEG 2000; the lossless formats ignore it. Formats without alpha get
// the image flattened onto white. Types that cannot hold a colour profile get sRGB pixels.
// Returns nothing on failure (the reason is logged).
std::optional<QByteArray> encodeImage(const Image& image, BitmapFileType type, float compressionFactor,
                                      MetadataPolicy metadata = MetadataPolicy::Keep);

// The largest width x height a decode accepts (checked from the header, before any
// pixel is allocated).
qint64 decodePixelBudget();
void setDecodePixelBudget(qint64 pixels);
constexpr qint64 kDefaultDecodePixelBudget = qint64(1) << 28;
