// thumbnail-bench FOLDER [CACHE]: the thumbnail view opened on FOLDER at 128 px in a
// 1280 x 800 window: the time to the first screenful of thumbnails and to all of them, with
// the cache empty and then warm, and the frame times of scrolling from top to bottom.
// CACHE (a fresh temporary folder by default) stands in for $XDG_CACHE_HOME.
#include "platform/Platform.h"
#include "viewer/AppController.h"
#include "viewer/MainWindow.h"
#include "viewer/ThumbnailGrid.h"
#include "viewer/ThumbnailModel.h"
#include "viewer/ThumbnailView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QThread>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

struct Fill {
    double firstScreen = 0;  // ms until every cell on screen has its thumbnail
    double all = 0;          // ms until every cell has
    int cells = 0;
    int onScreen = 0;
};

bool screenDone(const ThumbnailGrid& grid) {
    const auto [first, last] = grid.visibleRows();
    for (int row = first; row <= last; ++row)
        if (grid.thumbnailModel()->stateAt(row) == ThumbnailModel::State::Pending) return false;
    return true;
}

// The viewer's window, 1280 x 800, showing the folder's first image.
struct OpenedFolder {
    AppController controller;
    MainWindow window{controller};
    OpenedFolder(const QString& folder, const QString& first) {
        controller.awakeFromNib();
        window.resize(1280, 800);
        window.show();
        controller.openfile(folder + "/" + first);
    }
    ThumbnailView& thumbnails() { return *window.thumbnails(); }
};

// Opens the folder's first image, then the grid, and waits for the thumbnails as the
// window's event loop receives them.
Fill fill(const QString& folder, const QString& first) {
    OpenedFolder opened(folder, first);
    QApplication::processEvents();
    ThumbnailView& view = opened.thumbnails();
    const ThumbnailGrid& grid = *view.grid();
    QElapsedTimer timer;
    timer.start();
    view.show();
    Fill result;
    result.cells = view.model()->rowCount();
    QEventLoop loop;
    const auto check = [&] {
        if (result.firstScreen == 0 && screenDone(grid)) {
            result.firstScreen = double(timer.nsecsElapsed()) / 1e6;
            const auto [firstRow, lastRow] = grid.visibleRows();
            result.onScreen = lastRow - firstRow + 1;
        }
        if (result.firstScreen != 0 && view.model()->doneCount() == result.cells) {
            result.all = double(timer.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    };
    QObject::connect(view.model(), &QAbstractItemModel::dataChanged, &loop, check);
    check();
    if (result.all == 0) loop.exec();
    return result;
}

struct Frames {
    double median = 0, p99 = 0, worst = 0;
    double cpuMedian = 0, cpuWorst = 0;  // the main thread's own CPU time in a frame
    int count = 0, over16 = 0;
};

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Scrolls the full grid from top to bottom in wheel-sized steps, timing each repaint.
Frames scroll(const QString& folder, const QString& first) {
    OpenedFolder opened(folder, first);
    ThumbnailView& view = opened.thumbnails();
    view.show();
    if (view.model()->doneCount() < view.model()->rowCount()) {
        QEventLoop loop;
        QObject::connect(view.model(), &ThumbnailModel::allDone, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ThumbnailGrid& grid = *view.grid();
    QScrollBar& bar = *grid.verticalScrollBar();
    bar.setValue(0);
    grid.viewport()->repaint();
    std::vector<double> times, cpu;
    const int step = 3 * bar.singleStep();  // one wheel notch
    for (int value = step; value <= bar.maximum() + step - 1; value += step) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = threadCpuMilliseconds();
        bar.setValue(std::min(value, bar.maximum()));
        grid.viewport()->repaint();
        QApplication::processEvents();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMilliseconds() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    Frames frames;
    frames.count = int(times.size());
    if (times.empty()) return frames;
    frames.over16 = int(std::count_if(times.begin(), times.end(), [](double t) { return t > 16; }));
    frames.cpuMedian = cpu[cpu.size() / 2];
    frames.cpuWorst = cpu.back();
    frames.median = times[times.size() / 2];
    frames.p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    frames.worst = times.back();
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: thumbnail-bench FOLDER [CACHE]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir temp;
    const QString cache = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path() + "/cache";
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QApplication app(argc, argv);
    if (!initPlatform(argv[0])) return 1;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) return 1;
    QDir::setCurrent(temp.path());  // the viewer writes its trace file into the working folder

    const Fill empty = fill(folder, names.first());
    const Fill warm = fill(folder, names.first());
    const Frames frames = scroll(folder, names.first());
    std::printf("cells %d, on the first screen %d, workers %d\n", empty.cells, empty.onScreen,
                QThread::idealThreadCount());
    std::printf("empty cache: first screenful %.0f ms, all %.0f ms (%.1f ms a file)\n", empty.firstScreen, empty.all,
                empty.all / empty.cells);
    std::printf("warm cache:  first screenful %.0f ms, all %.0f ms\n", warm.firstScreen, warm.all);
    std::printf("scrolling: %d frames, median %.2f ms, 99th percentile %.2f ms, worst %.2f ms, %d over 16 ms;\n"
                "  CPU of the window's thread a frame: median %.2f ms, worst %.2f ms\n",
                frames.count, frames.median, frames.p99, frames.worst, frames.over16, frames.cpuMedian, frames.cpuWorst);
    return 0;
}
