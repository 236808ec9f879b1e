/*
 * Lets libtiff work on a byte array as if it were a file. open() passes the MemoryFile's address
 * as libtiff's handle and the procedures cast it back, so the MemoryFile must stay in place until
 * the TiffPtr is gone. Reads, writes and seeks share one position; libtiff's first error lands in
 * `error`, where fail() picks it up.
 */
#include "platform/TiffMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tiffmemory {
namespace {

MemoryFile& fileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    // Past the end the difference is negative and becomes 0, which reads as end of file. With 10
    // bytes, position 8 and size 4, 2 bytes are copied.
    const qint64 count = std::clamp<qint64>(file.bytes.size() - file.position, 0, size);
    if (count > 0) std::memcpy(buffer, file.bytes.constData() + file.position, size_t(count));
    file.position += count;
    return tmsize_t(count);
}

tmsize_t writeBytes(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = fileOf(handle);
    // A seek may have gone past the end: the gap is filled with zeros here, as resize() leaves new
    // bytes unset. With 10 bytes, position 14 and size 4, 4 zeros go in and the array ends at 18.
    if (file.position > file.bytes.size()) file.bytes.append(file.position - file.bytes.size(), '\0');
    const qint64 end = file.position + size;
    if (end > file.bytes.size()) file.bytes.resize(end);
    std::memcpy(file.bytes.data() + file.position, buffer, size_t(size));
    file.position = end;
    return size;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = fileOf(handle);
    const qint64 base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.bytes.size() : 0;
    // toff_t is unsigned: the cast gives a backward offset its minus sign again.
    const qint64 target = base + qint64(offset);
    if (target < 0) return toff_t(-1);
    file.position = target;
    return toff_t(target);
}

int closeFile(thandle_t) { return 0; }
toff_t sizeOf(thandle_t handle) { return toff_t(fileOf(handle).bytes.size()); }
int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* handle, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    MemoryFile& file = fileOf(handle);
    if (file.error.empty()) file.error = std::string(module ? module : "libtiff") + ": " + message;
    return 1;
}

// Unknown tags and the like: reading and writing go on without them.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffPtr open(MemoryFile& file, const char* mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, &file);
    // "m": no memory mapping, all goes through the procedures above.
    const std::string modeWithoutMapping = mode + std::string("m");
    TiffPtr tiff(TIFFClientOpenExt("output.tif", modeWithoutMapping.c_str(), &file, readBytes, writeBytes, seekTo,
                                   closeFile, sizeOf, mapNothing, unmapNothing, options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

[[noreturn]] void fail(const MemoryFile& file, const char* what) {
    throw std::runtime_error(file.error.empty() ? std::string(what) : what + std::string(" (") + file.error + ")");
}

}  // namespace tiffmemory
