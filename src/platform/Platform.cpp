#include "platform/Platform.h"

#include "platform/ImageCodec.h"
#include "platform/MemoryReuse.h"
#include "platform/Trace.h"

#include <QtGlobal>
#include <algorithm>
#include <thread>
#include <vips/vips.h>

namespace {

// The decoder picks one of these by the file's first bytes; every other loader stays
// blocked so nothing reaches, say, ImageMagick or poppler by another route. The
// "untrusted" switch is not used: it would block JPEG 2000 too.
constexpr const char* kAllowedLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadNsgif",
    "VipsForeignLoadTiff", "VipsForeignLoadJp2k", "VipsForeignLoadWebp",
    "VipsForeignLoadHeif", "VipsForeignLoadJxl",
};

bool startVips(const char* argv0) {
    if (VIPS_INIT(argv0) != 0) {
        trace::log(QStringLiteral("Cannot start libvips: %1").arg(QString::fromUtf8(vips_error_buffer()).trimmed()));
        vips_error_clear();
        return false;
    }
    // Cached operations would hand back the old pixels of a file rewritten on disk.
    vips_cache_set_max(0);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kAllowedLoaders) vips_operation_block_set(loader, FALSE);
    return true;
}

}  // namespace

bool initPlatform(const char* argv0) {
    memoryreuse::keepFreedMemory();
    static const bool started = startVips(argv0);
    // Brings Qt's reader limit in line with the budget.
    setDecodePixelBudget(decodePixelBudget());
    return started;
}

int libvipsThreadsFor(int workers, int cores) { return std::max(1, cores / std::max(1, workers)); }

void shareCoresAmong(int workers) {
    if (qEnvironmentVariableIsSet("VIPS_CONCURRENCY")) return;
    vips_concurrency_set(libvipsThreadsFor(workers, int(std::thread::hardware_concurrency())));
}
