#pragma once

#include <QtGlobal>
#include <optional>

namespace decoding {

struct DeclaredSize {
    qint64 width = 0;
    qint64 height = 0;
    qint64 tileWidth = 0;
    qint64 tileHeight = 0;
};

// The image and tile sizes a JPEG 2000 file (a bare codestream, or the box format with its
// "jp2c" box) declares in its SIZ marker, read through `fd` without libvips. libvips cannot be
// asked first: it reports a width or height beyond its own limit as 1, and the decoder
// below it sets up every declared tile before any check of ours. Nothing when the marker
// is not found; libvips then refuses the file itself.
std::optional<DeclaredSize> jpeg2000DeclaredSize(int fd);

}  // namespace decoding
