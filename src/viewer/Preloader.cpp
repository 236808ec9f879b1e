/*
 * Runs a worker thread that decodes images and resamples display copies ahead of need, sharing the
 * map entries_ with the calling thread under mutex_. preloadAround() queues entries, run() picks
 * them by rank through nextJob(), work() turns them into kept results, and take() hands those out.
 * The lock is released during decoding and resampling, so an entry may vanish or be replaced
 * meanwhile. changed_ serves both directions: it wakes the worker for new entries or a stop, and a
 * waiting caller after a job.
 */
#include "viewer/Preloader.h"

#include "viewer/DisplayCopy.h"

// worker_ is declared last, so everything run() touches is constructed before the thread starts.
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
        // The wait releases the mutex, and the worker may erase the entry after a failed decode or
        // to meet the limit, so the path is looked up again at each wake.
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
            // The current image earns its place only when it is already kept; queued or still
            // decoding, it is erased unless it is also a neighbour.
            const bool keptCurrent = it->first == current && it->second.state == State::Kept;
            if (byteLimit_ <= 0 || (index < 0 && !keptCurrent)) {
                it = entries_.erase(it);
                continue;
            }
            Entry& entry = it->second;
            entry.rank = keptCurrent ? 0 : int(index) + 1;
            if (entry.state != State::Decoding) entry.copySize = copySize;
            if (entry.state == State::Kept) {
                // The image shown has its copy in the view already.
                const QSize wanted = copySize && entry.rank > 0 ? copySize(*entry.preloaded.image) : QSize();
                // With a kept copy of 800x600 and a view that now wants 1000x750, a new copy is
                // marked for making; the old one stays in use until the new one is stored.
                entry.copyWanted = !wanted.isEmpty() && wanted != entry.preloaded.displayCopy.size();
            }
            ++it;
        }
        if (byteLimit_ > 0) {
            for (qsizetype i = 0; i < neighbours.size(); ++i) {
                // try_emplace leaves an existing entry alone, so a decode kept or under way is not
                // repeated. A new entry gets a fresh ticket, so the late result of an erased entry
                // for the same path cannot pass for its own.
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
    // Both tests are needed: a dropped decode may still be running with nothing queued, and
    // between two jobs decoding_ is false while work remains.
    changed_.wait(lock, [&] { return !decoding_ && nextJob() == entries_.end(); });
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
    // Queued and decoding entries hold no image or copy yet and add 0.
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
        // With a limit of 100 and kept entries of 40 at ranks 0, 1 and 2, the total is 120: rank 2
        // goes, and the second pass finds 80 and returns.
        if (total <= byteLimit_ || last == entries_.end()) return;
        entries_.erase(last);
    }
}

std::map<QString, Preloader::Entry>::iterator Preloader::nextJob() {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const Entry& entry = it->second;
        const bool wanted = entry.state == State::Queued || (entry.state == State::Kept && entry.copyWanted);
        if (wanted && (next == entries_.end() || entry.rank < next->second.rank)) next = it;
    }
    return next;
}

void Preloader::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || nextJob() != entries_.end(); });
        if (stopping_) return;
        work(lock, nextJob());
        changed_.notify_all();
    }
}

// The lock must be held on entry and is held again on return. What is needed in between is copied
// first, since the entry may be erased while unlocked, leaving `it` and `entry` dangling.
void Preloader::work(std::unique_lock<std::mutex>& lock, std::map<QString, Entry>::iterator it) {
    const QString path = it->first;
    Entry& entry = it->second;
    const quint64 ticket = entry.ticket;
    const DisplayCopySize copySize = entry.copySize;
    const bool copyOnly = entry.state == State::Kept;
    const ImagePtr kept = entry.preloaded.image;
    // Cleared before the unlock, so that another size asked for during the resampling sets it
    // again and gets its own turn.
    if (copyOnly)
        entry.copyWanted = false;
    else
        entry.state = State::Decoding;
    decoding_ = true;

    lock.unlock();
    std::optional<IdentifiedImage> decoded = copyOnly ? std::nullopt : decode_(path);
    const ImagePtr image = copyOnly ? kept : decoded ? decoded->image : nullptr;
    QImage copy;
    if (image && copySize) {
        const QSize size = copySize(*image);
        if (!size.isEmpty()) copy = resampleForDisplay(*image, size);
    }
    lock.lock();
    decoding_ = false;

    // Dropped or asked for anew meanwhile: this result is no longer wanted.
    const auto found = entries_.find(path);
    if (found == entries_.end() || found->second.ticket != ticket) return;
    Entry& now = found->second;
    if (copyOnly) {
        if (!copy.isNull()) now.preloaded.displayCopy = copy;
    } else if (decoded) {
        now.state = State::Kept;
        now.preloaded = {decoded->image, copy};
        now.identity = decoded->identity;
    } else {
        // A failed decode leaves no entry, which ends a wait in take() with nothing.
        entries_.erase(found);
        return;
    }
    dropOverLimit();
}

// In a list of 5, position 2 gives entries 3 and 1, position 0 gives only 1, and position 4 gives
// only 3.
QStringList neighboursOf(const QStringList& list, int position) {
    QStringList neighbours;
    if (position + 1 < list.size()) neighbours << list.at(position + 1);
    if (position - 1 >= 0 && position - 1 < list.size()) neighbours << list.at(position - 1);
    return neighbours;
}
