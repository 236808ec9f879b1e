// libvips' loader modules come in when a file first needs one, and those of the loaders
// kept blocked never do.
#include "platform/Platform.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vips/vips8>

namespace {

// Which of the loaders that come as modules are there now.
std::string registered() {
    std::string found;
    for (const char* loader : {"heifload_source", "jxlload_source", "pdfload", "magickload", "openslideload"})
        if (vips_type_find("VipsOperation", loader) != 0) found += std::string(" ") + loader;
    return found.empty() ? " none" : found;
}

TEST(LoaderModulesDeathTest, EachIsLoadedWhenFirstNeededAndTheBlockedOnesNever) {
    // A fresh process, as the program starts: other tests here load the modules.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::string seen = "at start:" + registered();
            loadLoaderModule(LoaderModule::Heif);
            seen += "; after HEIF:" + registered();
            loadLoaderModule(LoaderModule::Jxl);
            loadLoaderModules();   // once each
            seen += "; after JPEG XL:" + registered();
            std::fprintf(stderr, "%s\n", seen.c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "at start: none; after HEIF: heifload_source; after JPEG XL: heifload_source jxlload_source");
}

TEST(LoaderModules, LoadingThemLeavesEveryOtherLoaderBlocked) {
    loadLoaderModules();
    TempFolder folder;
    const auto opens = [](const QString& path) {
        try {
            return vips::VImage::new_from_file(QFile::encodeName(path).constData()).width() > 0;
        } catch (const vips::VError&) {
            vips_error_clear();
            return false;
        }
    };
    EXPECT_TRUE(opens(folder.saveImage("photo.jpg", solidImage(4, 4, QColor(200, 40, 40)), "jpg")));
    // A portable pixmap: libvips has a loader for it, which Pelmora does not use.
    EXPECT_FALSE(opens(folder.write("picture.ppm", QByteArray("P6\n1 1\n255\n\0\0\0", 14))));
}

}  // namespace
