#pragma once

#include "platform/ImageCodec.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

// A decode kept ahead of need.
struct Preloaded {
    ImagePtr image;
    QImage displayCopy;   // the image resampled for the view it will be shown in; null when none
};

// Decodes the images around the one shown on a thread of its own, so that a step to one
// of them finds it ready: the next first, then the previous. Keeps at most the image
// shown and the neighbours it is given (two), and at most `byteLimit` bytes of pixels (display copies
// included); a limit of 0 keeps nothing. A kept decode is handed out only while its file
// has the identity it had when it was read. A preload that fails is dropped silently.
//
// Every method is called from one thread (the UI's); the decoding runs on the other.
class Preloader {
public:
    using Decoder = std::function<std::optional<IdentifiedImage>(const QString& path)>;
    // The size of the display copy to make of a decoded image; empty for none.
    using DisplayCopySize = std::function<QSize(const Image& image)>;

    explicit Preloader(qint64 byteLimit, Decoder decode = decodeImageFileSilently);
    ~Preloader();
    Preloader(const Preloader&) = delete;
    Preloader& operator=(const Preloader&) = delete;

    qint64 byteLimit() const;
    // A lower limit drops what no longer fits, from the last wanted on.
    void setByteLimit(qint64 bytes);

    // The kept decode of `path` when its file is unchanged since it was read, waiting for
    // it when it is being decoded at this moment. Nothing otherwise: the caller decodes.
    std::optional<Preloaded> take(const QString& path);

    // `current` is now shown: keeps it if it is kept, preloads `neighbours` in order and
    // drops every other decode, kept or pending. Display copies are made at `copySize`; a
    // kept neighbour whose copy has another size gets a new one.
    void preloadAround(const QString& current, const QStringList& neighbours, DisplayCopySize copySize);

    // Drops every kept and pending decode.
    void clear();

    // Waits until nothing is queued and the worker is idle (tests, benchmarks).
    void waitUntilIdle();
    QStringList keptPaths() const;
    qint64 keptBytes() const;

private:
    enum class State { Queued, Decoding, Kept };
    struct Entry {
        State state = State::Queued;
        quint64 ticket = 0;   // tells a decode from a later one of the same path
        int rank = 0;         // 0 for the current image, then the neighbours in order
        Preloaded preloaded;
        FileIdentity identity;
        DisplayCopySize copySize;
        bool copyWanted = false;   // kept, with a copy for a view size of before
    };

    void run();
    void dropOverLimit();
    qint64 bytesOf(const Entry& entry) const;
    // The work to do next: the entry of lowest rank that is queued or wants a new copy;
    // end() when none.
    std::map<QString, Entry>::iterator nextJob();
    // Decodes (or, for a kept entry, only copies) the entry at `it`, unlocking meanwhile.
    void work(std::unique_lock<std::mutex>& lock, std::map<QString, Entry>::iterator it);

    Decoder decode_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<QString, Entry> entries_;
    qint64 byteLimit_;
    quint64 nextTicket_ = 1;
    bool stopping_ = false;
    bool decoding_ = false;   // the worker is at work, also on a decode no longer wanted
    std::thread worker_;
};

// The entries of `list` next to `position`, the next first, then the previous; none past
// either end.
QStringList neighboursOf(const QStringList& list, int position);
