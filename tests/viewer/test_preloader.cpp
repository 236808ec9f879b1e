// The preloader on its own: what it decodes and in which order, what it keeps and hands out.
#include "platform/Trace.h"
#include "support/TestSupport.h"
#include "viewer/Preloader.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

constexpr qint64 kPlenty = qint64(1) << 30;

// The real decoder, with a record of what it was asked for, in order.
class RecordingDecoder {
public:
    Preloader::Decoder decoder() {
        return [this](const QString& path) {
            {
                const std::lock_guard lock(mutex_);
                paths_ << QFileInfo(path).fileName();
            }
            return decodeImageFileSilently(path);
        };
    }
    QStringList paths() const {
        const std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    mutable std::mutex mutex_;
    QStringList paths_;
};

// The recording decoder, whose first decode says it has started and then waits until it is
// released: a decode caught under way.
class HeldFirstDecode {
public:
    Preloader::Decoder decoder() {
        return [this, record = recording.decoder()](const QString& path) {
            if (recording.paths().isEmpty()) {
                started_.set_value();
                released_.wait();
            }
            return record(path);
        };
    }
    void waitUntilStarted() { started_.get_future().wait(); }
    void release() { release_.set_value(); }
    RecordingDecoder recording;

private:
    std::promise<void> started_, release_;
    std::shared_future<void> released_ = release_.get_future().share();
};

}  // namespace

class PreloaderTest : public ::testing::Test {
protected:
    // A w x h PNG of one colour, named `name`.
    QString png(const QString& name, int w = 40, int h = 30, QColor color = Qt::blue) {
        return temp.saveImage(name, solidImage(w, h, color), "png");
    }
    TempFolder temp;
};

TEST(PreloaderNeighbours, NextFirstThenPreviousNonePastEitherEnd) {
    const QStringList list{"a", "b", "c"};
    EXPECT_EQ(neighboursOf(list, 0), QStringList({"b"}));
    EXPECT_EQ(neighboursOf(list, 1), QStringList({"c", "a"}));
    EXPECT_EQ(neighboursOf(list, 2), QStringList({"b"}));
    EXPECT_EQ(neighboursOf({"a"}, 0), QStringList());
}

TEST_F(PreloaderTest, PreloadsInOrderKeepsTheCurrentAndDropsTheRest) {
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) png(name);
    RecordingDecoder recording;
    Preloader preloader(kPlenty, recording.decoder());

    preloader.preloadAround(temp.file("b.png"), {temp.file("c.png"), temp.file("a.png")}, {});
    preloader.waitUntilIdle();
    EXPECT_EQ(recording.paths(), QStringList({"c.png", "a.png"}));
    EXPECT_EQ(preloader.keptPaths(), QStringList({temp.file("a.png"), temp.file("c.png")}));

    // A step to c: it is handed out and kept as the current image; a goes, d comes, b is
    // decoded anew (it was shown from a decode of its own, not kept).
    const std::optional<Preloaded> c = preloader.take(temp.file("c.png"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->image->pixelsWide(), 40);
    preloader.preloadAround(temp.file("c.png"), {temp.file("d.png"), temp.file("b.png")}, {});
    preloader.waitUntilIdle();
    EXPECT_EQ(recording.paths(), QStringList({"c.png", "a.png", "d.png", "b.png"}));
    EXPECT_EQ(preloader.keptPaths(), QStringList({temp.file("b.png"), temp.file("c.png"), temp.file("d.png")}));
    EXPECT_EQ(preloader.take(temp.file("c.png"))->image, c->image);   // the same decode, again

    preloader.clear();
    EXPECT_TRUE(preloader.keptPaths().isEmpty());
    EXPECT_FALSE(preloader.take(temp.file("d.png")));
}

// What happens to a file between its preload and the step decides whether the kept decode
// is handed out.
TEST_F(PreloaderTest, HandsOutAKeptDecodeOnlyWhileItsFileIsUnchanged) {
    const struct {
        const char* name;
        std::function<void(const QString& path)> change;
        bool handedOut;
    } cases[] = {
        {"unchanged", [](const QString&) {}, true},
        {"touched by a nanosecond",
         [](const QString& path) {
             timespec when = modifiedTime(path);
             when.tv_nsec = (when.tv_nsec + 1) % 1000000000;
             setModifiedTime(path, when);
         },
         false},
        {"rewritten in place, time kept",
         [this](const QString& path) {
             const timespec when = modifiedTime(path);
             png(QFileInfo(path).fileName(), 41, 30, Qt::red);
             setModifiedTime(path, when);
         },
         false},
        {"replaced by another file of the same size and time",
         [this](const QString& path) {
             const timespec when = modifiedTime(path);
             const QString other = png("other.png");
             setModifiedTime(other, when);
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(other, path));
         },
         false},
        {"deleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = png("photo.png");
        Preloader preloader(kPlenty);
        preloader.preloadAround(QString(), {path}, {});
        preloader.waitUntilIdle();
        ASSERT_EQ(preloader.keptPaths(), QStringList({path}));
        c.change(path);
        EXPECT_EQ(preloader.take(path).has_value(), c.handedOut);
        QFile::remove(path);
    }
}

TEST_F(PreloaderTest, NeverKeepsMoreThanItsLimit) {
    // 100 x 100 opaque pixels are 40,000 bytes; a display copy of 50 x 50, 10,000 more.
    const QString a = png("a.png", 100, 100), b = png("b.png", 100, 100), c = png("c.png", 100, 100);
    RecordingDecoder recording;
    Preloader preloader(90000, recording.decoder());
    preloader.preloadAround(QString(), {a, b, c}, {});
    preloader.waitUntilIdle();
    EXPECT_EQ(preloader.keptPaths(), QStringList({a, b}));   // the first wanted are kept
    EXPECT_LE(preloader.keptBytes(), 90000);

    // Display copies count too: asked for later, they push out the least wanted.
    preloader.preloadAround(QString(), {a, b}, [](const Image&) { return QSize(50, 50); });
    preloader.waitUntilIdle();
    EXPECT_EQ(preloader.keptPaths(), QStringList({a}));
    EXPECT_EQ(preloader.keptBytes(), 50000);
    preloader.setByteLimit(45000);
    EXPECT_TRUE(preloader.keptPaths().isEmpty());

    // A photo larger than the whole limit is not kept at all; a limit of 0 preloads nothing.
    preloader.setByteLimit(30000);
    EXPECT_TRUE(preloader.keptPaths().isEmpty());
    preloader.preloadAround(QString(), {b}, {});
    preloader.waitUntilIdle();
    EXPECT_TRUE(preloader.keptPaths().isEmpty());
    const int decodes = int(recording.paths().size());
    preloader.setByteLimit(0);
    preloader.preloadAround(QString(), {c}, {});
    preloader.waitUntilIdle();
    EXPECT_EQ(recording.paths().size(), decodes);
    EXPECT_FALSE(preloader.take(c));
}

TEST_F(PreloaderTest, FailedPreloadIsDroppedWithoutAWord) {
    const QString bad = temp.write("bad.png", "not an image at all");
    const QString bomb = temp.write("bomb.png", pngHeaderDeclaring(100000, 100000));
    trace::Capture capture;
    Preloader preloader(kPlenty);
    preloader.preloadAround(QString(), {bad, bomb, temp.file("missing.png")}, {});
    preloader.waitUntilIdle();
    EXPECT_TRUE(preloader.keptPaths().isEmpty());
    EXPECT_FALSE(preloader.take(bad));
    EXPECT_TRUE(capture.logMessages().isEmpty()) << capture.logMessages().join('\n').toStdString();
    EXPECT_TRUE(capture.out().isEmpty());
}

TEST_F(PreloaderTest, MakesTheDisplayCopyWithTheDecode) {
    const QString path = png("wide.png", 400, 200, Qt::green);
    RecordingDecoder recording;
    Preloader preloader(kPlenty, recording.decoder());
    preloader.preloadAround(QString(), {path}, [](const Image& image) { return image.pixels().size() / 4; });
    preloader.waitUntilIdle();
    const std::optional<Preloaded> kept = preloader.take(path);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->displayCopy.size(), QSize(100, 50));
    EXPECT_EQ(kept->displayCopy.pixelColor(50, 25), QColor(Qt::green));

    // The view's size changed: the kept decode gets a new copy, without a second decode.
    preloader.preloadAround(QString(), {path}, [](const Image&) { return QSize(60, 30); });
    preloader.waitUntilIdle();
    EXPECT_EQ(preloader.take(path)->displayCopy.size(), QSize(60, 30));
    EXPECT_EQ(recording.paths(), QStringList({"wide.png"}));
}

// The step needs the file the worker is decoding: it waits for that decode instead of
// starting a second one, and a queued decode it needs is left to the caller.
TEST_F(PreloaderTest, WaitsForADecodeUnderWayAndNeverDecodesTwice) {
    const QString a = png("a.png"), b = png("b.png");
    HeldFirstDecode held;
    Preloader preloader(kPlenty, held.decoder());
    preloader.preloadAround(QString(), {a, b}, {});
    held.waitUntilStarted();
    // Released a little after take() has begun waiting: the decode takes that long.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held.release();
    });
    const std::optional<Preloaded> kept = preloader.take(a);
    releaser.join();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->image->pixelsWide(), 40);
    // Queued still (left to the caller, never decoded) or being decoded (waited for).
    const bool handedOut = preloader.take(b).has_value();
    preloader.waitUntilIdle();
    EXPECT_EQ(held.recording.paths(), handedOut ? QStringList({"a.png", "b.png"}) : QStringList({"a.png"}));
}

TEST_F(PreloaderTest, ClearingDropsTheDecodeUnderWayAndThoseQueued) {
    const QString a = png("a.png"), b = png("b.png");
    HeldFirstDecode held;
    Preloader preloader(kPlenty, held.decoder());
    preloader.preloadAround(QString(), {a, b}, {});
    held.waitUntilStarted();
    preloader.clear();
    held.release();
    preloader.waitUntilIdle();
    EXPECT_TRUE(preloader.keptPaths().isEmpty());
    EXPECT_EQ(held.recording.paths(), QStringList({"a.png"}));
}
