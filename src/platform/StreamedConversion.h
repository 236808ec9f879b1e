#pragma once

#include "platform/ImageCodec.h"

#include <QString>
#include <optional>

// A file converted into another type at its own size, streamed from libvips' loader to its
// saver and on into the output file: no whole decoded image is held, nor the whole output
// (but a photo turned by its EXIF orientation, whose pixels are held once, packed).
// The bytes are exactly those of encodeImage(*decodeImageFile(path), ...).
struct StreamedFile {
    bool damaged = false;   // only part of the source could be read (as Image::damaged())
};

// Writes `path` converted into `type` into `output`, the descriptor of a file open for
// writing and reading, which is emptied first. Nothing, with nothing logged (the file may
// then hold part of an output), for what cannot be streamed: a source with alpha (an alpha that hides
// nothing is dropped, which takes every pixel to know), a BMP source, a colour profile the
// output would have to take out of the pixels; and for any failure, writing included.
// The caller then decodes and encodes the file as usual, which reports what went wrong.
std::optional<StreamedFile> convertFileStreamed(const QString& path, int output, BitmapFileType type,
                                                float compressionFactor, MetadataPolicy metadata = MetadataPolicy::Keep);
