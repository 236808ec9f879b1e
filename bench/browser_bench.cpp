// browser-bench [COUNT]: how fast the batch window's folder browser opens a folder of
// many image files (10,000 empty "*.jpg" by default; only the names matter). Measures,
// offscreen: a plain listing of the folder, the browser's model listing it, a browser
// opening and painting its column, a repaint of that column and a jump to its last rows;
// and counts the folder listings made. Medians of several runs.
#include "batch/FSNodeInfo.h"
#include "batch/FileBrowser.h"
#include "batch/FileBrowserModel.h"

#include <QListView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 5;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) times.push_back(milliseconds(work));
    return median(times);
}

QString makeFolder(const QString& parent, int count) {
    const QString folder = parent + "/photos";
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QString::asprintf("/IMG_%05d.jpg", i));
        if (!file.open(QIODevice::WriteOnly)) return QString();
    }
    return folder;
}

QModelIndex indexFor(const FileBrowserModel& model, const QString& path) {
    QModelIndex index;
    for (const QString& name : path.split('/', Qt::SkipEmptyParts)) index = model.childNamed(index, name);
    return index;
}

QListView* columnFor(const FileBrowser& browser, const QString& folder) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto* view : browser.findChildren<QListView*>())
        if (browser.browserModel()->pathOf(view->rootIndex()) == folder) return view;
    return nullptr;
}

struct OpenFigures {
    double open = 0;     // the path set and the browser painted
    double repaint = 0;  // the big column painted again
    double toEnd = 0;    // scrolled to its last rows and painted
    int listings = 0;    // folder listings made by the browser, its root column's included
    int columns = 0;
};

// A new browser, its root column painted, opening `folder`. The window is wide enough for
// every column, so the browser opens them without its scrolling animation.
OpenFigures openInNewBrowser(const QString& folder) {
    const int columns = int(folder.split('/', Qt::SkipEmptyParts).size()) + 1;
    FileBrowser browser;
    browser.resize(300 * (columns + 1), 700);
    browser.show();
    QApplication::processEvents();  // exposed and painted, so repaint() paints
    OpenFigures figures;
    figures.open = milliseconds([&] {
        browser.setPath(folder);
        browser.repaint();
    });
    QListView* column = columnFor(browser, folder);
    if (!column || !column->isVisible()) return figures;
    figures.repaint = medianMilliseconds(10, [&] { column->viewport()->repaint(); });
    figures.toEnd = milliseconds([&] {
        column->scrollToBottom();
        column->viewport()->repaint();
    });
    figures.listings = browser.browserModel()->listingCount();
    figures.columns = columns;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir temp;
    const QString folder = makeFolder(temp.path(), count);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "browser-bench: cannot write in %s\n", qPrintable(temp.path()));
        return 1;
    }

    const double plainListing =
        medianMilliseconds(kRuns, [&] { (void)FSNodeInfo(nullptr, folder).visibleSubNodes(); });
    int rows = 0;
    const double modelListing = medianMilliseconds(kRuns, [&] {
        FileBrowserModel model;  // new, so every folder down to the big one is listed anew
        rows = model.rowCount(indexFor(model, folder));
    });
    std::vector<double> opens, repaints, toEnds;
    OpenFigures last;
    for (int run = 0; run < kRuns; ++run) {
        last = openInNewBrowser(folder);
        opens.push_back(last.open);
        repaints.push_back(last.repaint);
        toEnds.push_back(last.toEnd);
    }

    if (last.columns == 0) {
        std::fprintf(stderr, "browser-bench: the folder's column was not shown\n");
        return 1;
    }
    std::printf("folder: %s (%d files, %d rows)\n", qPrintable(folder), count, rows);
    std::printf("plain listing of the folder:          %8.1f ms\n", plainListing);
    std::printf("model listing, / down to the folder:  %8.1f ms\n", modelListing);
    std::printf("new browser opens it and paints:      %8.1f ms  (%d folder listings for %d columns)\n",
                median(opens), last.listings, last.columns);
    std::printf("repaint of its column:                %8.2f ms\n", median(repaints));
    std::printf("jump to its last rows and paint:      %8.2f ms\n", median(toEnds));
    std::printf("a listing per shown row (n + 1) would take about %.0f s\n", plainListing * (rows + 1) / 1000);
    return 0;
}
