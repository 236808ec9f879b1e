/*
 * Lets libtiff work directly on a libvips target, turning its calls into target reads, writes and
 * seeks. open() goes to the target's start and hands libtiff the TargetFile's address, so that
 * must stay in place until the TiffPtr is gone. The position is the target's own; the first error
 * is kept in `error` for fail().
 */
#include "platform/TiffTarget.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace tifftarget {
namespace {

VipsTarget* targetOf(thandle_t handle) { return static_cast<TargetFile*>(handle)->target; }

tmsize_t readBytes(thandle_t handle, void* buffer, tmsize_t size) {
    return tmsize_t(vips_target_read(targetOf(handle), buffer, size_t(size)));
}

tmsize_t writeBytes(thandle_t handle, void* buffer, tmsize_t size) {
    // libvips answers 0 for success, while libtiff expects the number of bytes written, or -1.
    return vips_target_write(targetOf(handle), buffer, size_t(size)) == 0 ? size : -1;
}

toff_t seekTo(thandle_t handle, toff_t offset, int whence) {
    return toff_t(vips_target_seek(targetOf(handle), off_t(offset), whence));
}

// Closing the TIFF leaves the target open, so the caller can go on using it.
int closeFile(thandle_t) { return 0; }

toff_t sizeOf(thandle_t handle) {
    VipsTarget* target = targetOf(handle);
    // The size is found by going to the end, so the position is noted first and restored after;
    // otherwise libtiff's next read or write would start at the end.
    const off_t here = vips_target_seek(target, 0, SEEK_CUR);
    const off_t end = vips_target_seek(target, 0, SEEK_END);
    vips_target_seek(target, here, SEEK_SET);
    return toff_t(end);
}

int mapNothing(thandle_t, void**, toff_t*) { return 0; }
void unmapNothing(thandle_t, void*, toff_t) {}

int keepError(TIFF*, void* handle, const char* module, const char* format, va_list args) {
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    TargetFile& file = *static_cast<TargetFile*>(handle);
    if (file.error.empty()) file.error = std::string(module ? module : "libtiff") + ": " + message;
    return 1;
}

// Unknown tags and the like: reading and writing go on without them.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

TiffPtr open(TargetFile& file, const char* mode) {
    if (vips_target_seek(file.target, 0, SEEK_SET) != 0) {
        file.error = "cannot go to the file's start";
        // The reason is now in `file.error`; left in libvips' buffer, its own message would turn
        // up in a later, unrelated error.
        vips_error_clear();
        return nullptr;
    }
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

[[noreturn]] void fail(const TargetFile& file, const char* what) {
    throw std::runtime_error(file.error.empty() ? std::string(what) : what + std::string(" (") + file.error + ")");
}

}  // namespace tifftarget
