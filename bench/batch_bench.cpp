// batch-bench OUTDIR FILE...: the batch engine over the files, as the batch window runs it
// (one entry after another), converting to JPEG at quality 75 with the longest side 1024.
// Prints the wall time of the whole run; run by bench/batch_vs_tools.sh beside the tools.
#include "batch/core/BatchEngine.h"
#include "platform/Platform.h"
#include "platform/Trace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: batch-bench OUTDIR FILE...\n");
        return 2;
    }
    if (!initPlatform(argv[0])) return 1;

    BatchSettings settings;
    settings.convert = true;
    settings.resize = true;
    settings.overwrite = true;  // a second run redoes the work instead of skipping it
    settings.format = BitmapFileType::JPEG;
    settings.quality = 0.75f;
    settings.resize_mode = 1;
    settings.longest = 1024;
    settings.outdir = arguments[0];

    BatchEngine engine(settings, arguments.mid(1));
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    {
        trace::Capture quiet;  // the resize's own trace line, once per entry
        if (const std::optional<QString> problem = engine.prepare()) {
            std::fprintf(stderr, "batch-bench: %s\n", qPrintable(*problem));
            return 1;
        }
        for (int i = 0; i < engine.count(); ++i) failed += engine.runEntry(i).failed() ? 1 : 0;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("batch-bench: %d files in %.3f s (%.0f ms a file), %d failed\n", engine.count(), seconds,
                seconds * 1000 / engine.count(), failed);
    return failed == 0 ? 0 : 1;
}
