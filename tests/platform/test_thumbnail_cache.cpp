// The shared thumbnail cache: names, keys and permissions as file managers expect them,
// fresh and stale thumbnails, recorded failures, and the maker that fills the cache.
#include "platform/ThumbnailCache.h"
#include "platform/ThumbnailMaker.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Size = ThumbnailCache::Size;

mode_t permissions(const QString& path) {
    // Starts zeroed, so a path that cannot be read gives 0, which matches neither 0600 nor 0700.
    // The mask drops the file type bits that st_mode also holds.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

QImage readPng(const QString& path) {
    // Read straight from disk, past the cache, so the tests see the text keys as another program
    // would. A failed load leaves the image null.
    QImage image;
    image.load(path, "PNG");
    return image;
}

struct CacheTest : ::testing::Test {
    // Declared before the cache, whose root lies inside it: members are built in this order and
    // destroyed in reverse, so the folder outlives the cache.
    TempFolder folder;
    ThumbnailCache cache{folder.file("cache/thumbnails"), QStringLiteral("pelmora-test")};

    QString photo(const QString& name, QColor colour = Qt::red, QSize size = QSize(400, 200)) {
        return folder.saveImage("photos/" + name, solidImage(size.width(), size.height(), colour), "png");
    }
    // The file must exist already, since the optional is dereferenced without a test.
    ThumbnailCache::Source sourceOf(const QString& path) { return *ThumbnailCache::sourceOf(path); }
};

TEST(ThumbnailNames, UrisAreEscapedAsGlibEscapesThemAndNamedByTheirMd5) {
    // The name is the MD5 of the URI, so both sides must escape alike: a single character written
    // differently gives another file name, and thumbnails shared with other programs would not be
    // found. Escapes cover the UTF-8 bytes in upper-case hex, so ñ becomes %C3%B1.
    const struct {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/home/jens/photos/me.png", "file:///home/jens/photos/me.png"},
        {"/a b/c d.jpg", "file:///a%20b/c%20d.jpg"},
        {"/x/ñ€.png", "file:///x/%C3%B1%E2%82%AC.png"},
        {"/x/a#b;c?d%e\"f[g]{h}^`|<>.png", "file:///x/a%23b%3Bc%3Fd%25e%22f%5Bg%5D%7Bh%7D%5E%60%7C%3C%3E.png"},
        {"/x/!$&'()*+,-.:=@_~.png", "file:///x/!$&'()*+,-.:=@_~.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ThumbnailCache::uriFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.uri));
    // The worked example of the freedesktop thumbnail standard.
    EXPECT_EQ(ThumbnailCache::thumbnailName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

TEST(ThumbnailNames, SizesPickTheSmallestFolderThatCovers) {
    // A request equal to a limit stays in that folder and one pixel more moves up: 128 is normal,
    // 129 large. Past the largest size, 5000 still gets xx-large.
    const struct {
        int pixels;
        Size size;
        const char* folder;
    } cases[] = {{64, Size::Normal, "normal"},   {128, Size::Normal, "normal"},     {129, Size::Large, "large"},
                 {256, Size::Large, "large"},    {300, Size::XLarge, "x-large"},    {1024, Size::XXLarge, "xx-large"},
                 {5000, Size::XXLarge, "xx-large"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ThumbnailCache::sizeFor(c.pixels), c.size) << c.pixels;
        EXPECT_EQ(ThumbnailCache::folderName(c.size), c.folder);
    }
}

TEST(ThumbnailNames, DefaultRootFollowsXdgCacheHome) {
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/somewhere/cache");
    EXPECT_EQ(ThumbnailCache::defaultRoot(), "/somewhere/cache/thumbnails");
    // A relative XDG_CACHE_HOME counts as not set, so the root falls back to .cache in the home
    // folder.
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    EXPECT_TRUE(ThumbnailCache::defaultRoot().endsWith("/.cache/thumbnails"));
    qputenv("XDG_CACHE_HOME", saved);
}

TEST_F(CacheTest, StoredThumbnailCarriesTheKeysWithPrivatePermissionsAndIsFound) {
    const QString path = photo("a.png");
    const ThumbnailCache::Source source = sourceOf(path);
    ASSERT_TRUE(cache.store(path, source, Size::Normal, solidImage(128, 64, Qt::red)));

    const QString file = cache.root() + "/normal/" + ThumbnailCache::thumbnailName(ThumbnailCache::uriFor(path));
    EXPECT_EQ(cache.thumbnailPath(path, Size::Normal), file);
    const QImage written = readPng(file);
    // Joining the text equals uriFor only while the path holds nothing to escape.
    EXPECT_EQ(written.text("Thumb::URI"), "file://" + path);
    EXPECT_EQ(written.text("Thumb::MTime"), QString::number(modifiedTime(path).tv_sec));
    EXPECT_EQ(written.text("Thumb::Size"), QString::number(QFileInfo(path).size()));
    EXPECT_EQ(permissions(file), 0600u);
    for (const QString& made : {cache.root(), cache.root() + "/normal"}) EXPECT_EQ(permissions(made), 0700u) << made.toStdString();
    // Only the thumbnail itself is left: the temporary file was renamed.
    EXPECT_EQ(QDir(cache.root() + "/normal").entryList(QDir::Files | QDir::Hidden).size(), 1);

    const std::optional<QImage> found = cache.find(path, source, Size::Normal);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(128, 64));
}

TEST_F(CacheTest, AThumbnailOfAnotherTimeSizeOrFileIsStale) {
    const QString path = photo("a.png");
    const ThumbnailCache::Source source = sourceOf(path);
    ASSERT_TRUE(cache.store(path, source, Size::Normal, solidImage(128, 64, Qt::red)));
    // Each copy differs from the stored source in one field, so every one of the three comparisons
    // is tested by itself.
    ThumbnailCache::Source touched = source;
    touched.modified += 1;
    ThumbnailCache::Source resized = source;
    resized.size += 1;
    ThumbnailCache::Source other = source;
    other.uri += "x";
    for (const auto& changed : {touched, resized, other}) EXPECT_FALSE(cache.find(path, changed, Size::Normal));
    // The refused lookups must not have removed the thumbnail either.
    EXPECT_TRUE(cache.find(path, source, Size::Normal));
}

// What a file manager writes: only the two required keys, in the large folder.
TEST_F(CacheTest, AFileManagersThumbnailIsUsedAndScaledToTheSizeAsked) {
    const QString path = photo("b.png");
    // Blue, while the photo is red: the colour tells which picture a result came from. Thumb::Size
    // is left out, so a missing size must not count as stale.
    QImage theirs = solidImage(256, 128, Qt::blue);
    theirs.setText("Thumb::URI", "file://" + path);
    theirs.setText("Thumb::MTime", QString::number(modifiedTime(path).tv_sec));
    folder.mkdir("cache/thumbnails/large");
    ASSERT_TRUE(theirs.save(cache.thumbnailPath(path, Size::Large), "PNG"));

    // Nothing is stored in normal, so the 256 x 128 picture is taken from large and halved.
    const std::optional<QImage> found = cache.find(path, sourceOf(path), Size::Normal);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(128, 64));
    EXPECT_EQ(QColor(found->pixel(10, 10)), QColor(Qt::blue));
    // The maker takes it as it is instead of decoding the file (which is red).
    EXPECT_EQ(QColor(ThumbnailMaker::make(cache, path, Size::Large).pixel(10, 10)), QColor(Qt::blue));
}

TEST_F(CacheTest, NothingIsKeptForFilesInsideTheCache) {
    const QString inside = folder.saveImage("cache/thumbnails/normal/x.png", solidImage(300, 300, Qt::red), "png");
    EXPECT_FALSE(cache.keeps(inside));
    EXPECT_TRUE(cache.keeps(photo("c.png")));
    // The maker still returns a thumbnail, 300 x 300 fitted into 128 x 128, but writes none;
    // otherwise showing the cache folder would fill it with thumbnails of thumbnails.
    const QImage made = ThumbnailMaker::make(cache, inside, Size::Normal);
    EXPECT_EQ(made.size(), QSize(128, 128));
    EXPECT_FALSE(QFile::exists(cache.thumbnailPath(inside, Size::Normal)));
}

TEST_F(CacheTest, MakerStoresAFitThumbnailAndRemakesAStaleOne) {
    const QString path = photo("d.png", Qt::red, QSize(1000, 500));
    const QImage made = ThumbnailMaker::make(cache, path, Size::Normal);
    EXPECT_EQ(made.size(), QSize(128, 64));
    EXPECT_EQ(readPng(cache.thumbnailPath(path, Size::Normal)).size(), QSize(128, 64));

    // The file is rewritten green, a minute later.
    folder.saveImage("photos/d.png", solidImage(1000, 500, Qt::green), "png");
    // Thumb::MTime holds whole seconds, and both writes could fall within the same one. A minute's
    // difference makes the stored thumbnail surely stale.
    timespec later = modifiedTime(path);
    later.tv_sec += 60;
    setModifiedTime(path, later);
    EXPECT_EQ(QColor(ThumbnailMaker::make(cache, path, Size::Normal).pixel(5, 5)), QColor(Qt::green));
    const QImage rewritten = readPng(cache.thumbnailPath(path, Size::Normal));
    EXPECT_EQ(rewritten.text("Thumb::MTime"), QString::number(later.tv_sec));
    EXPECT_EQ(QColor(rewritten.pixel(5, 5)), QColor(Qt::green));
}

TEST_F(CacheTest, AFailureIsRecordedAndNotRetriedUntilTheFileChanges) {
    const QString path = folder.write("photos/broken.jpg", "not a picture at all");
    const timespec when = modifiedTime(path);
    EXPECT_TRUE(ThumbnailMaker::make(cache, path, Size::Normal).isNull());
    const QString failure = cache.root() + "/fail/pelmora-test/" + ThumbnailCache::thumbnailName("file://" + path);
    EXPECT_EQ(cache.failurePath(path), failure);
    EXPECT_EQ(readPng(failure).text("Thumb::URI"), "file://" + path);
    EXPECT_EQ(permissions(failure), 0600u);
    EXPECT_FALSE(QFile::exists(cache.thumbnailPath(path, Size::Normal)));

    // Made readable behind the cache's back with the same time and size: still the
    // recorded failure, so the file was not decoded again.
    QFile::remove(path);
    const QByteArray jpeg = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        solidImage(64, 64, Qt::red).save(&buffer, "JPEG");
        return bytes;
    }();
    folder.write("photos/broken.jpg", jpeg);
    setModifiedTime(path, when);
    // The JPEG has another size than the 20 bytes of text, so the old size is put back by hand.
    // With time, size and URI as recorded, the failure must still hold although the file could now
    // be decoded.
    ThumbnailCache::Source recorded = sourceOf(path);
    recorded.size = QByteArray("not a picture at all").size();
    ASSERT_TRUE(cache.failed(path, recorded));

    // Once the file has changed, it is tried again.
    EXPECT_FALSE(cache.failed(path, sourceOf(path)));
    // With the time unchanged, the new size alone voids the record. A 64 x 64 picture is not
    // enlarged to 128.
    EXPECT_EQ(ThumbnailMaker::make(cache, path, Size::Normal).size(), QSize(64, 64));
}

TEST_F(CacheTest, PoolDeliversEveryFileAndVisibleOnesFirst) {
    QStringList paths;
    for (int i = 0; i < 12; ++i) paths << photo(QString("p%1.png").arg(i), QColor(i * 20, 0, 0));
    paths << folder.write("photos/bad.png", "nope");
    // A single worker, so that files are delivered one after another in queue order. The spy is
    // connected before the first request and so misses no signal.
    ThumbnailMaker maker(cache, 1);
    QSignalSpy spy(&maker, &ThumbnailMaker::made);
    // Queued, then the last ones seen on screen: they come right after the first started.
    maker.request(paths, Size::Normal, 100);
    maker.prioritize({paths.at(11), paths.at(10)});
    while (spy.size() < paths.size()) ASSERT_TRUE(spy.wait(10000));
    QStringList order;
    for (const QList<QVariant>& call : spy) order << call.at(0).toString();
    // As many different paths as were requested, so none is missing.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), paths.size());
    // Only a file already being made may come before these two, hence places 1 and 2 at the
    // latest, counted from 0.
    EXPECT_LE(order.indexOf(paths.at(11)), 1);
    EXPECT_LE(order.indexOf(paths.at(10)), 2);
    for (const QList<QVariant>& call : spy) {
        const QImage thumbnail = call.at(2).value<QImage>();
        EXPECT_EQ(call.at(1).toInt(), 100);
        // The unreadable file is reported too, with a null image, so a caller is not left waiting
        // for it.
        if (call.at(0).toString() == paths.last())
            EXPECT_TRUE(thumbnail.isNull());
        else
            EXPECT_EQ(thumbnail.size(), QSize(100, 50));  // from 128 x 64, fitted to where it is shown
    }
}

}  // namespace
