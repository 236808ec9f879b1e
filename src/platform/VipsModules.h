#pragma once

// libvips has some of its loaders as modules, each with its own libraries: HEIF and AVIF,
// JPEG XL, and others Pelmora keeps blocked (PDF, whole-slide images, ImageMagick). As it
// starts, libvips loads them all, which took a quarter of a batch command's start-up time
// and 7-10 MB. Pelmora loads only the ones it reads with, when a file first needs one.
namespace vipsmodules {

// Keeps libvips from loading its modules as it starts: call just before VIPS_INIT. Changes
// nothing when libvips' modules are not beside its library, where load() looks for them.
void deferLoading(const char* argv0);

// Loads libvips' module `name` ("heif", "jxl"), once, when loading was deferred and the
// module is there. Returns true when this call loaded it. Safe from any thread.
bool load(const char* name);

}  // namespace vipsmodules
