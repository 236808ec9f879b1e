#pragma once

// Starts libvips once for the process: its operation cache off (a file changed on disk
// must decode anew) and every loader blocked but the ones we read with; and the allocator
// keeps freed memory for reuse (MemoryReuse.h).
// Call from main() and from the test runner before any image work. Returns false when
// libvips cannot start.
bool initPlatform(const char* argv0);

// libvips' HEIF (and AVIF) and JPEG XL loaders come as modules, loaded the first time a
// file needs them rather than as libvips starts (VipsModules.h). Load them before reading
// such a file, and both before letting libvips choose a loader by itself or saving in those
// types. Safe from any thread.
enum class LoaderModule { Heif, Jxl };
void loadLoaderModule(LoaderModule module);
void loadLoaderModules();

// libvips' threads per image operation when `workers` images are worked on at once on
// `cores` cores: an equal share of the cores, at least one. With an image per core, more
// threads per image only contend for the cores (and hold more memory).
int libvipsThreadsFor(int workers, int cores);
// Sets libvips' threads per operation to libvipsThreadsFor(workers, this machine's cores),
// unless the VIPS_CONCURRENCY variable chose them. Call before the image work starts: the
// setting is the process's.
void shareCoresAmong(int workers);
