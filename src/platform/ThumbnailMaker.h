#pragma once

#include "platform/ThumbnailCache.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <deque>
#include <mutex>

// Makes the thumbnails of a list of files on a pool of workers (one per core by default),
// taking each from the cache when it is there and fresh, and otherwise decoding the file
// through the checked decoder with shrink-on-load and storing the result. Files that
// cannot be read are recorded in the cache as failures and not tried again until they
// change. Results arrive, one by one, through made() on the maker's thread.
class ThumbnailMaker : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailMaker(ThumbnailCache cache, int workers = QThread::idealThreadCount(),
                            QObject* parent = nullptr);
    // Drops what is queued and waits for the files being made.
    ~ThumbnailMaker() override;

    const ThumbnailCache& cache() const { return cache_; }

    // Drops what is queued and queues `paths`, to be made in this order from the cache's
    // thumbnails at `size`, and delivered fitted into a square of `shownAt` pixels when that
    // is smaller (scaled on the worker, so the receiver only draws them).
    void request(const QStringList& paths, ThumbnailCache::Size size, int shownAt);
    // Moves those of `paths` still queued to the front, in this order: the cells on screen.
    void prioritize(const QStringList& paths);
    // Drops what is queued.
    void cancel();

    // One file's thumbnail, at most `size` on its longer side, on the calling thread; a
    // null image when the file cannot be read.
    static QImage make(const ThumbnailCache& cache, const QString& path, ThumbnailCache::Size size);

Q_SIGNALS:
    // `shownAt` is as requested; `thumbnail` is null for a file that cannot be read.
    void made(const QString& path, int shownAt, const QImage& thumbnail);

private:
    struct Job {
        QString path;
        ThumbnailCache::Size size;
        int shownAt;
    };
    void startWorkers();
    void work();

    const ThumbnailCache cache_;
    const int workers_;
    QThreadPool pool_;
    std::mutex mutex_;
    std::deque<Job> queue_;  // guarded by mutex_
    int running_ = 0;        // guarded by mutex_
};
