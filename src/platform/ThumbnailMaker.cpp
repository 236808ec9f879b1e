/*
 * Feeds a queue of files to a pool of workers, each taking one job at a time, getting its
 * thumbnail through make() and emitting it. The mutex covers the queue and the count of running
 * workers but not the decoding, so the queue can be replaced, reordered or cleared while files are
 * being made. make() uses neither and can be called on its own.
 */
#include "platform/ThumbnailMaker.h"

#include "platform/ImageCodec.h"

#include <algorithm>

ThumbnailMaker::ThumbnailMaker(ThumbnailCache cache, int workers, QObject* parent)
    : QObject(parent), cache_(std::move(cache)), workers_(std::max(1, workers)) {
    pool_.setMaxThreadCount(workers_);
}

ThumbnailMaker::~ThumbnailMaker() {
    cancel();
    // Must happen here, before the members go: pool_ is declared before mutex_ and queue_, so it
    // is destroyed after them, and a worker still running would use both.
    pool_.waitForDone();
}

void ThumbnailMaker::request(const QStringList& paths, ThumbnailCache::Size size, int shownAt) {
    {
        std::lock_guard lock(mutex_);
        // Jobs already taken are not stopped, so made() can still arrive for paths of an earlier
        // request.
        queue_.clear();
        for (const QString& path : paths) queue_.push_back({path, size, shownAt});
    }
    // Called after the lock above is released, since startWorkers() takes the same non-recursive
    // mutex.
    startWorkers();
}

void ThumbnailMaker::prioritize(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    // Goes backwards because each find is pushed to the front: with a, b, c, d queued,
    // prioritizing c, b gives b, a, c, d and then c, b, a, d.
    for (auto path = paths.crbegin(); path != paths.crend(); ++path) {
        const auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const Job& job) { return job.path == *path; });
        if (queued == queue_.end()) continue;
        const Job job = *queued;
        queue_.erase(queued);
        queue_.push_front(job);
    }
}

void ThumbnailMaker::cancel() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

void ThumbnailMaker::startWorkers() {
    std::lock_guard lock(mutex_);
    // With 8 workers allowed, 3 jobs queued and 2 workers running, one more is started.
    const int wanted = std::min<int>(workers_, int(queue_.size()));
    for (; running_ < wanted; ++running_) pool_.start([this] { work(); });
}

// Each worker takes jobs until the queue is empty; it leaves under the lock that saw the
// queue empty, so a later request() always finds it gone and starts a new one.
void ThumbnailMaker::work() {
    for (;;) {
        Job job{{}, ThumbnailCache::Size::Normal, 0};
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) {
                --running_;
                return;
            }
            job = queue_.front();
            queue_.pop_front();
        }
        QImage thumbnail = make(cache_, job.path, job.size);
        // A null image has no width or height, so it skips the scaling and is delivered as it is.
        if (thumbnail.width() > job.shownAt || thumbnail.height() > job.shownAt)
            thumbnail = thumbnail.scaled(job.shownAt, job.shownAt, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        Q_EMIT made(job.path, job.shownAt, thumbnail);
    }
}

QImage ThumbnailMaker::make(const ThumbnailCache& cache, const QString& path, ThumbnailCache::Size size) {
    const std::optional<ThumbnailCache::Source> source = ThumbnailCache::sourceOf(path);
    if (!source) return {};
    if (std::optional<QImage> found = cache.find(path, *source, size)) return *found;
    // Spares decoding a file again that failed in its present state.
    if (cache.failed(path, *source)) return {};
    const int side = int(size);
    const std::optional<IdentifiedImage> decoded = decodeThumbnailSilently(path, QSize(side, side));
    // Recorded against the file as it was read, so a change made meanwhile is seen next time.
    const ThumbnailCache::Source read =
        decoded ? ThumbnailCache::Source{source->uri, decoded->identity.modifiedSeconds, decoded->identity.size}
                : *source;
    if (!decoded) {
        cache.storeFailure(path, read);
        return {};
    }
    const Image& image = *decoded->image;
    QImage thumbnail = image.pixels().convertToFormat(image.hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The result is not checked: a thumbnail that cannot be stored is still returned.
    cache.store(path, read, size, thumbnail);
    return thumbnail;
}
