#pragma once

#include "platform/ImageCodec.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A file converted into another type at its own size, streamed from libvips' loader to its
// saver: no whole decoded image is held, only the saver's bytes (and its pixels once, packed,
// for a photo turned by its EXIF orientation, and for BMP, which stores its rows bottom up).
// The bytes are exactly those of encodeImage(*decodeImageFile(path), ...).
struct StreamedFile {
    QByteArray bytes;
    bool damaged = false;   // only part of the source could be read (as Image::damaged())
};

// Nothing, with nothing logged, for what cannot be streamed: a source with alpha (an alpha
// that hides nothing is dropped, which takes every pixel to know), a BMP source, a colour
// profile the output would have to take out of the pixels; and for any failure.
// The caller then decodes and encodes the file as usual, which reports what went wrong.
std::optional<StreamedFile> convertFileStreamed(const QString& path, BitmapFileType type, float compressionFactor,
                                                MetadataPolicy metadata = MetadataPolicy::Keep);
