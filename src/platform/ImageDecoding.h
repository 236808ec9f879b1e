#pragma once

#include "platform/FileIdentity.h"
#include "platform/Image.h"

#include <QSize>
#include <QString>
#include <functional>
#include <vips/vips8>

// What every image decoder of the platform shares: the checks a file passes before any of
// it is decoded, and the last steps to our Image. Not for use outside src/platform.
namespace decoding {

enum class FileKind { Unknown, Jpeg, Png, Gif, Tiff, Jpeg2000, WebP, Bmp, Heif, Avif, Jxl };

// Thrown with the reason a file is not decoded; caught once, by decodeChecked().
struct Refusal {
    QString reason;
};

enum class Failure { Logged, Silent };

// Opens `path` only when it is a regular file of one of the allowed kinds (told by its first
// bytes) and hands the descriptor to `decode`. A refusal or a libvips error gives null, with
// the reason in the log unless `failure` is Silent. `identity`, when given, gets the
// identity of the descriptor decoded.
ImagePtr decodeChecked(const QString& path, const std::function<ImagePtr(FileKind, int fd)>& decode,
                       Failure failure = Failure::Logged, FileIdentity* identity = nullptr);

// The same checks, handing the opened file to `useOpened`; false when it was refused or
// `useOpened` threw (a Refusal or a libvips error), with the reason logged unless Silent.
bool openChecked(const QString& path, const std::function<void(FileKind, int fd)>& useOpened,
                 Failure failure = Failure::Logged, FileIdentity* identity = nullptr);

// The header only, through the one loader for `kind` (not BMP): no pixel is read yet.
// `failOn` is the damage at which reading the pixels fails.
vips::VImage openLazily(FileKind kind, const vips::VSource& source, VipsFailOn failOn);
void checkBudget(qint64 width, qint64 height);
// The EXIF orientation, 1 (upright) when there is none.
int orientationOf(const vips::VImage& in);
// The size once turned upright by `orientation`.
QSize uprightSize(const vips::VImage& in, int orientation);

// Runs `decode` failing on any damage; when it fails, runs it again reading what can be
// read, and marks the image damaged.
ImagePtr decodeAllowingDamage(const std::function<ImagePtr(VipsFailOn failOn)>& decode);

// The image opened lazily, refused when over the budget.
vips::VImage openWithinBudget(FileKind kind, const vips::VSource& source, VipsFailOn failOn);
// `in` turned upright by its orientation tag; a turned image is decoded to memory for that.
vips::VImage upright(vips::VImage in);
// upright(openWithinBudget(...)).
vips::VImage openUpright(FileKind kind, const vips::VSource& source, VipsFailOn failOn);
// The whole image from a source opened lazily, turned upright.
ImagePtr decodeWithVips(FileKind kind, const vips::VSource& source);
// The whole BMP file, read by our own reader.
ImagePtr decodeBmp(int fd);
// 8-bit RGB in our Image, without an alpha that hides nothing: sRGB, or the colour space of
// an RGB profile the image then carries, with the EXIF and XMP blocks.
ImagePtr finish(vips::VImage in);
// finish()'s pixels, still lazy: 8-bit, 3 bands or 4 with alpha (an opaque alpha not yet
// dropped), in sRGB or the RGB profile that `metadata` then carries with the EXIF and XMP.
vips::VImage finishedPixels(vips::VImage in, ImageMetadata* metadata);

}  // namespace decoding
