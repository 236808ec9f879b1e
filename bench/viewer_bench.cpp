// viewer-bench [PHOTO.jpg]: how long the viewer takes to open and show a large photo, and
// to repaint it, against a plain libvips decode of the same file, in one run.
// Without a file it draws a 24-megapixel photo-like JPEG of its own.
#include "platform/Platform.h"
#include "viewer/AppController.h"
#include "viewer/MainWindow.h"
#include "viewer/ZoomController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTemporaryDir>
#include <vips/vips8>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median of `runs` figures, each measured by `run` itself (for work with a set-up not timed).
double medianOf(int runs, const std::function<double()>& run) {
    std::vector<double> figures;
    for (int i = 0; i < runs; ++i) figures.push_back(run());
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
}

// A 6000 x 4000 JPEG with smooth gradients and fine grain, roughly as costly to decode
// as a camera photo of that size.
QString makePhoto(const QString& folder) {
    const QString path = folder + "/photo-24mp.jpg";
    vips::VImage x = vips::VImage::xyz(6000, 4000);
    vips::VImage r = x.extract_band(0) * (255.0 / 6000);
    vips::VImage g = x.extract_band(1) * (255.0 / 4000);
    vips::VImage b = (r + g) / 2;
    vips::VImage grain = vips::VImage::gaussnoise(6000, 4000, vips::VImage::option()->set("sigma", 12.0));
    vips::VImage rgb = vips::VImage::bandjoin({r + grain, g + grain, b + grain}).cast(VIPS_FORMAT_UCHAR);
    rgb.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (!initPlatform(argv[0])) return 1;
    QTemporaryDir temp;
    const QString photo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : makePhoto(temp.path());
    QDir::setCurrent(temp.path());  // the viewer writes its trace file into the working folder

    const double decode = medianMilliseconds(5, [&] {
        vips::VImage in = vips::VImage::new_from_file(
            photo.toUtf8().constData(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        size_t size = 0;
        g_free(in.write_to_memory(&size));
    });

    AppController controller;
    MainWindow window(controller);
    controller.awakeFromNib();
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    // Opening ends when the window has painted the image at the scale of the moment.
    const double open = medianMilliseconds(5, [&] {
        controller.openfile(photo);
        controller.image_field->repaint();
    });
    const double repaintFit = medianMilliseconds(30, [&] { controller.image_field->repaint(); });
    controller.fit_full();
    controller.image_field->repaint();
    const double repaintFull = medianMilliseconds(30, [&] { controller.image_field->repaint(); });

    // A zoom step ends when the window has repainted at the new factor (the smooth copy for
    // a factor below 100 % is made once the zoom settles, timed apart).
    ZoomController& zoom = window.zoom();
    const auto zoomStep = [&](float from, float to) {
        return medianOf(15, [&] {
            zoom.zoomTo(from, {});
            controller.image_field->settleDisplayCopy();
            controller.image_field->repaint();
            QElapsedTimer timer;
            timer.start();
            zoom.zoomTo(to, {640, 400});
            controller.image_field->repaint();
            return double(timer.nsecsElapsed()) / 1e6;
        });
    };
    const double zoomInBelow = zoomStep(1.0f / 3, 0.5f);
    const double zoomToActual = zoomStep(2.0f / 3, 1.0f);
    const double zoomInAbove = zoomStep(2.0f, 3.0f);
    const double settle = medianOf(5, [&] {
        zoom.zoomTo(1.0f / 3, {});
        controller.image_field->settleDisplayCopy();
        zoom.zoomTo(0.5f, {});
        QElapsedTimer timer;
        timer.start();
        controller.image_field->settleDisplayCopy();
        return double(timer.nsecsElapsed()) / 1e6;
    });

    const QSize view = controller.image_scroll->size();
    std::printf("image: %s (%d x %d)\n", qPrintable(photo), controller.imagen ? controller.imagen->pixelsWide() : 0,
                controller.imagen ? controller.imagen->pixelsHigh() : 0);
    std::printf("view: %d x %d\n", view.width(), view.height());
    std::printf("plain libvips decode:    %8.1f ms\n", decode);
    std::printf("open to shown (fit):     %8.1f ms  (%.2f x the plain decode)\n", open, open / decode);
    std::printf("repaint, fit mode:       %8.2f ms\n", repaintFit);
    std::printf("repaint, full size mode: %8.2f ms\n", repaintFull);
    std::printf("zoom step 33 -> 50 %%:     %8.2f ms  (smooth copy when settled: %.1f ms)\n", zoomInBelow, settle);
    std::printf("zoom step 67 -> 100 %%:    %8.2f ms\n", zoomToActual);
    std::printf("zoom step 200 -> 300 %%:   %8.2f ms\n", zoomInAbove);
    return 0;
}
