// stepping-bench [FOLDER]: stepping through a folder of photos in the viewer, as a person
// looking at each for 600 ms, in a 1280 x 800 window. For each step, forward through the
// whole folder and then back, the time from the key event to the end of the paint that
// shows the new photo sharp; median and maximum, and the peak memory while stepping. Run
// once with preloading off (a plain decode and show at every step) and once with it on.
// FOLDER defaults to /tmp/pelmora-corpus/jpg (../shared/bench/make_corpus.sh builds it).
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "viewer/AppController.h"
#include "viewer/MainWindow.h"
#include "viewer/Preloader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLookMilliseconds = 600;

struct Figures {
    double median = 0;
    double max = 0;
    int blurred = 0;   // steps whose first paint was not sharp
};

Figures figuresOf(std::vector<double> times, int blurred) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back(), blurred};
}

qint64 peakResidentMiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

void restartPeakResident() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Lets the event loop run until `milliseconds` have passed since `since` started.
void lookUntil(const QElapsedTimer& since, int milliseconds) {
    while (since.elapsed() < milliseconds) QTest::qWait(int(std::min<qint64>(10, milliseconds - since.elapsed())));
}

struct Run {
    Figures forward, back;
    qint64 peakMiB = 0;
};

// From the first photo to the last and back, one key press per photo.
Run stepThrough(AppController& controller, MainWindow& window, const QString& first, int count) {
    controller.openfile(first);
    controller.image_field->repaint();
    QElapsedTimer look;
    look.start();
    lookUntil(look, kLookMilliseconds);
    restartPeakResident();

    Run run;
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        std::vector<double> times;
        int blurred = 0;
        for (int i = 1; i < count; ++i) {
            QElapsedTimer step;
            step.start();
            QTest::keyClick(&window, key);
            // The paint the event loop would do next, done now; a photo shown without its
            // smooth copy ready makes it during this paint, so the paint ends sharp either way.
            const bool ready = controller.image_field->displayCopyReady();
            controller.image_field->repaint();
            times.push_back(double(step.nsecsElapsed()) / 1e6);
            if (!ready) ++blurred;
            lookUntil(step, kLookMilliseconds);
        }
        (key == Qt::Key_Right ? run.forward : run.back) = figuresOf(times, blurred);
    }
    run.peakMiB = peakResidentMiB();
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!initPlatform(argv[0])) return 1;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/pelmora-corpus/jpg");
    const QStringList photos = QDir(folder).entryList({"*.jpg", "*.jpeg", "*.png"}, QDir::Files, QDir::Name);
    if (photos.size() < 2) {
        std::fprintf(stderr, "stepping-bench: no photos in %s\n", qPrintable(folder));
        return 1;
    }
    trace::dropLines(true);   // the table goes to standard output
    QTemporaryDir temp;
    QDir::setCurrent(temp.path());  // the viewer writes its trace file into the working folder

    AppController controller;
    MainWindow window(controller);
    controller.awakeFromNib();
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "stepping-bench: window not active\n");

    std::printf("%d photos in %s; window 1280 x 800, view %d x %d; %d ms on each photo\n", int(photos.size()),
                qPrintable(folder), controller.image_scroll->width(), controller.image_scroll->height(),
                kLookMilliseconds);
    std::printf("%-24s %10s %10s %10s %10s %10s %10s\n", "preloading", "fwd median", "fwd max", "back median",
                "back max", "not ready", "peak RSS");
    const qint64 limit = settings::preloadLimitBytes();
    for (const qint64 bytes : {qint64(0), limit > 0 ? limit : settings::kDefaultPreloadLimitMiB << 20}) {
        controller.preloader->setByteLimit(bytes);
        const Run run = stepThrough(controller, window, QDir(folder).filePath(photos.first()), int(photos.size()));
        const QString label = bytes == 0 ? QStringLiteral("off") : QStringLiteral("on, %1 MiB").arg(bytes >> 20);
        std::printf("%-24s %7.1f ms %7.1f ms %8.1f ms %7.1f ms %10d %7lld MiB\n", qPrintable(label), run.forward.median,
                    run.forward.max, run.back.median, run.back.max, run.forward.blurred + run.back.blurred,
                    run.peakMiB);
        std::fflush(stdout);
    }
    return 0;
}
