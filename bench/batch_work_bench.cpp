// batch-work-bench: the work of a batch run with nothing around it, to tell how much of
// pelmora-batch's time goes elsewhere (start-up, ordering the entries, logging).
//
//   batch-work-bench make DIR COUNT   writes COUNT small PNGs (64 x 48, each different) into DIR
//   batch-work-bench work DIR OUTDIR  decodes each image file of DIR, encodes it as PNG and
//                                     writes it into OUTDIR without replacing anything, as
//                                     `pelmora-batch --jobs 1 -f png` does for each entry;
//                                     prints the wall and CPU seconds this took (the
//                                     listing excluded)
#include "editing/core/OutputFormats.h"
#include "platform/FileServices.h"
#include "platform/ImageCodec.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <ctime>

namespace {

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int make(const QString& folder, int count) {
    QImage pixels(64, 48, QImage::Format_RGBA8888);
    for (int i = 0; i < count; ++i) {
        for (int y = 0; y < pixels.height(); ++y)
            for (int x = 0; x < pixels.width(); ++x) pixels.setPixel(x, y, qRgba((x * 4 + i) & 255, (y * 5 + i / 256) & 255, i & 255, 255));
        const std::optional<QByteArray> bytes = encodeImage(Image(pixels, QSizeF(pixels.size())), BitmapFileType::PNG, 0.75f);
        const QString path = paths::appendingPathComponent(folder, QStringLiteral("p%1.png").arg(i, 5, 10, QLatin1Char('0')));
        if (!bytes || !files::writeAtomically(path, *bytes)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

int work(const QString& folder, const QString& outdir) {
    QStringList names = files::directoryContents(folder);
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    for (const QString& name : names) {
        const ImagePtr image = decodeImageFile(paths::appendingPathComponent(folder, name));
        const std::optional<QByteArray> bytes = image ? encodeImage(*image, BitmapFileType::PNG, 0.75f) : std::nullopt;
        bool exists = false;
        const QString output = paths::appendingPathComponent(outdir, paths::deletingPathExtension(name) + ".png");
        if (!bytes || !files::writeAtomicallyNew(output, *bytes, &exists)) {
            std::fprintf(stderr, "cannot convert %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("%.3f %.3f\n", double(timer.nsecsElapsed()) / 1e9, processCpuSeconds() - cpuStart);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (!initPlatform(argv[0])) return 1;
    setDecodePixelBudget(settings::maxImagePixels());
    trace::dropLines(true);
    if (args.size() == 4 && args[1] == u"make") return make(args[2], args[3].toInt());
    if (args.size() == 4 && args[1] == u"work") return work(args[2], args[3]);
    std::fprintf(stderr, "usage: batch-work-bench make DIR COUNT | work DIR OUTDIR\n");
    return 2;
}
