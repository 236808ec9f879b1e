#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <tiffio.h>

// A TIFF file in memory that libtiff reads, writes or extends through client procedures,
// keeping libtiff's first error message. Not for use outside src/platform.
namespace tiffmemory {

struct MemoryFile {
    QByteArray bytes;
    qint64 position = 0;
    std::string error;
};

struct TiffClose {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffClose>;

// libtiff's open `mode` ("r+", "w", ...) on `file`; null when libtiff cannot open it.
// Unknown tags and the like are not reported; errors are kept in `file.error`.
TiffPtr open(MemoryFile& file, const char* mode);

// Throws std::runtime_error with `what` and libtiff's first error, if any.
[[noreturn]] void fail(const MemoryFile& file, const char* what);

}  // namespace tiffmemory
