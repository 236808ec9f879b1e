#include "viewer/Preloader.h"

#include "viewer/DisplayCopy.h"

Preloader::Preloader(qint64 byteLimit, Decoder decode)
    : decode_(std::move(decode)), byteLimit_(byteLimit), worker_([this] { run(); }) {}

Preloader::~Preloader() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        entries_.clear();
    }
    changed_.notify_all();
    // A decode under way is finished first: libvips cannot be interrupted mid-file.
    worker_.join();
}

qint64 Preloader::byteLimit() const {
    const std::lock_guard lock(mutex_);
    return byteLimit_;
}

void Preloader::setByteLimit(qint64 bytes) {
    const std::lock_guard lock(mutex_);
    byteLimit_ = bytes;
    if (byteLimit_ <= 0) entries_.clear();
    dropOverLimit();
}

std::optional<Preloaded> Preloader::take(const QString& path) {
    std::unique_lock lock(mutex_);
    auto it = entries_.find(path);
    if (it == entries_.end()) return std::nullopt;
    if (it->second.state == State::Queued) {
        // Not started: the caller decodes it sooner than the worker would get to it.
        entries_.erase(it);
        return std::nullopt;
    }
    // Being decoded: waiting costs less than decoding the file a second time.
    changed_.wait(lock, [&] {
        it = entries_.find(path);
        return it == entries_.end() || it->second.state != State::Decoding;
    });
    if (it == entries_.end()) return std::nullopt;
    const std::optional<FileIdentity> now = fileIdentity(path);
    if (!now || *now != it->second.identity) {
        // Changed, replaced or gone since it was read: the caller decodes what is there now.
        entries_.erase(it);
        return std::nullopt;
    }
    return it->second.preloaded;
}

void Preloader::preloadAround(const QString& current, const QStringList& neighbours, DisplayCopySize copySize) {
    {
        const std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            const qsizetype index = neighbours.indexOf(it->first);
            const bool keptCurrent = it->first == current && it->second.state == State::Kept;
            if (byteLimit_ <= 0 || (index < 0 && !keptCurrent)) {
                it = entries_.erase(it);
                continue;
            }
            it->second.rank = keptCurrent ? 0 : int(index) + 1;
            if (it->second.state == State::Queued) it->second.copySize = copySize;
            ++it;
        }
        if (byteLimit_ > 0) {
            for (qsizetype i = 0; i < neighbours.size(); ++i) {
                const auto [it, added] = entries_.try_emplace(neighbours[i]);
                if (!added) continue;
                it->second.ticket = nextTicket_++;
                it->second.rank = int(i) + 1;
                it->second.copySize = copySize;
            }
        }
    }
    changed_.notify_all();
}

void Preloader::clear() {
    {
        const std::lock_guard lock(mutex_);
        entries_.clear();
    }
    changed_.notify_all();
}

void Preloader::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !decoding_ && nextQueued() == entries_.end(); });
}

QStringList Preloader::keptPaths() const {
    const std::lock_guard lock(mutex_);
    QStringList paths;
    for (const auto& [path, entry] : entries_)
        if (entry.state == State::Kept) paths << path;
    return paths;
}

qint64 Preloader::keptBytes() const {
    const std::lock_guard lock(mutex_);
    qint64 bytes = 0;
    for (const auto& [path, entry] : entries_) bytes += bytesOf(entry);
    return bytes;
}

qint64 Preloader::bytesOf(const Entry& entry) const {
    const ImagePtr& image = entry.preloaded.image;
    return (image ? image->pixels().sizeInBytes() : 0) + entry.preloaded.displayCopy.sizeInBytes();
}

// The least wanted go first; an image larger than the whole limit is never kept.
void Preloader::dropOverLimit() {
    for (;;) {
        qint64 total = 0;
        auto last = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->second.state != State::Kept) continue;
            total += bytesOf(it->second);
            if (last == entries_.end() || it->second.rank > last->second.rank) last = it;
        }
        if (total <= byteLimit_ || last == entries_.end()) return;
        entries_.erase(last);
    }
}

std::map<QString, Preloader::Entry>::iterator Preloader::nextQueued() {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.state == State::Queued && (next == entries_.end() || it->second.rank < next->second.rank))
            next = it;
    return next;
}

void Preloader::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || nextQueued() != entries_.end(); });
        if (stopping_) return;
        const auto it = nextQueued();
        const QString path = it->first;
        const quint64 ticket = it->second.ticket;
        const DisplayCopySize copySize = it->second.copySize;
        it->second.state = State::Decoding;
        decoding_ = true;

        lock.unlock();
        std::optional<IdentifiedImage> decoded = decode_(path);
        QImage copy;
        if (decoded && copySize) {
            const QSize size = copySize(*decoded->image);
            if (!size.isEmpty()) copy = resampleForDisplay(*decoded->image, size);
        }
        lock.lock();
        decoding_ = false;

        // Dropped or asked for anew meanwhile: this result is no longer wanted.
        const auto found = entries_.find(path);
        if (found != entries_.end() && found->second.ticket == ticket) {
            if (decoded) {
                found->second.state = State::Kept;
                found->second.preloaded = {decoded->image, copy};
                found->second.identity = decoded->identity;
                dropOverLimit();
            } else {
                entries_.erase(found);
            }
        }
        changed_.notify_all();
    }
}

QStringList neighboursOf(const QStringList& list, int position) {
    QStringList neighbours;
    if (position + 1 < list.size()) neighbours << list.at(position + 1);
    if (position - 1 >= 0 && position - 1 < list.size()) neighbours << list.at(position - 1);
    return neighbours;
}
