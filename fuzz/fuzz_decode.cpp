// The image decoder on a file's bytes, through the same checks as a real open: the bytes
// are written to a file and handed to the public decode functions, so the regular-file
// check, the kinds told by the first bytes and the pixel budget all apply.
#include "platform/ImageCodec.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <glib.h>
#include <memory>

namespace {

// A small budget keeps the fuzzer on parsing instead of on filling huge images.
constexpr qint64 kBudget = qint64(1) << 20;

QString inputPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);   // lives as long as the fuzzer
    if (!initPlatform((*argv)[0])) std::abort();
    setDecodePixelBudget(kBudget);
    // libvips warns about every damaged file; that is most of what the fuzzer makes.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    static QTemporaryDir folder;
    inputPath = folder.filePath(QStringLiteral("input.img"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    trace::Capture quiet;   // refusals are expected; keep them off standard error
    const ImagePtr whole = decodeImageFile(inputPath);
    if (whole && (whole->pixels().isNull() || qint64(whole->pixels().width()) * whole->pixels().height() > kBudget))
        std::abort();
    // Decoding for a smaller size takes another path through libvips (shrink-on-load).
    decodeImageFileForSize(inputPath, [](QSizeF size) { return size / 3; });
    return 0;
}
