#include "platform/Platform.h"

#include "platform/ImageCodec.h"
#include "platform/MemoryReuse.h"
#include "platform/Trace.h"
#include "platform/VipsModules.h"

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

void* blockUnlessOurs(VipsObjectClass* loader, void*) {
    const GType type = G_TYPE_FROM_CLASS(loader);
    const bool ours = std::ranges::any_of(kAllowedLoaders, [type](const char* name) {
        const GType allowed = g_type_from_name(name);
        return allowed != 0 && g_type_is_a(type, allowed);
    });
    VipsOperationClass* operation = VIPS_OPERATION_CLASS(loader);
    operation->flags = VipsOperationFlags(ours ? operation->flags & ~VIPS_OPERATION_BLOCKED
                                               : operation->flags | VIPS_OPERATION_BLOCKED);
    return nullptr;
}

// Blocks every loader but ours, those of modules loaded since included. Ours are never
// blocked, not even for a moment: other threads may be loading images meanwhile.
void allowOnlyOurLoaders() { vips_class_map_all(VIPS_TYPE_FOREIGN_LOAD, blockUnlessOurs, nullptr); }

bool startVips(const char* argv0) {
    vipsmodules::deferLoading(argv0);
    if (VIPS_INIT(argv0) != 0) {
        trace::log(QStringLiteral("Cannot start libvips: %1").arg(QString::fromUtf8(vips_error_buffer()).trimmed()));
        vips_error_clear();
        return false;
    }
    // Cached operations would hand back the old pixels of a file rewritten on disk.
    vips_cache_set_max(0);
    allowOnlyOurLoaders();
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

void loadLoaderModule(LoaderModule module) {
    if (vipsmodules::load(module == LoaderModule::Heif ? "heif" : "jxl")) allowOnlyOurLoaders();
}

void loadLoaderModules() {
    loadLoaderModule(LoaderModule::Heif);
    loadLoaderModule(LoaderModule::Jxl);
}

int libvipsThreadsFor(int workers, int cores) { return std::max(1, cores / std::max(1, workers)); }

void shareCoresAmong(int workers) {
    if (qEnvironmentVariableIsSet("VIPS_CONCURRENCY")) return;
    vips_concurrency_set(libvipsThreadsFor(workers, int(std::thread::hardware_concurrency())));
}
