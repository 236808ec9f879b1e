#pragma once

#include <memory>
#include <string>
#include <tiffio.h>
#include <vips/vips8>

// A TIFF file in a libvips target (a file or memory) that libtiff reads, writes or extends
// through client procedures, keeping libtiff's first error message. Not for use outside
// src/platform.
namespace tifftarget {

struct TargetFile {
    VipsTarget* target = nullptr;
    std::string error;
};

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffClose>;

// libtiff's open `mode` ("r+", "w", ...) on the file in `file`'s target, from its first
// byte; null when libtiff cannot open it. Unknown tags and the like are not reported;
// errors are kept in `file.error`.
TiffPtr open(TargetFile& file, const char* mode);

// Throws std::runtime_error with `what` and libtiff's first error, if any.
[[noreturn]] void fail(const TargetFile& file, const char* what);

}  // namespace tifftarget
