/*
 * Keeps thumbnails as PNG files whose place follows from the source's path and the size, and whose
 * text chunks decide whether they still apply. A lookup escapes the path into a URI, hashes that
 * into a file name, and tries the size folders from the wanted one upwards until a file matches
 * the given Source. Failures are written and matched the same way, as tiny images in a folder of
 * their own. Callers get the Source from sourceOf() or build one from what they read; both ways of
 * storing refuse files that lie in the cache itself.
 */
#include "platform/ThumbnailCache.h"

#include "platform/FileServices.h"
#include "platform/FileServicesIo.h"
#include "platform/Paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <cerrno>
#include <sys/stat.h>

namespace {

// write() sets these text chunks and describes() checks them. Other programs sharing the cache use
// the same names, so they must stay as they are.
const char* const kUriKey = "Thumb::URI";
const char* const kModifiedKey = "Thumb::MTime";
const char* const kSizeKey = "Thumb::Size";

// Must stay in ascending order: sizeFor() returns the first size that is large enough, and find()
// tries the nearest size first.
constexpr ThumbnailCache::Size kSizes[] = {ThumbnailCache::Size::Normal, ThumbnailCache::Size::Large,
                                           ThumbnailCache::Size::XLarge, ThumbnailCache::Size::XXLarge};

// The characters GLib leaves as they are in a file URI's path; every other byte of the
// path's UTF-8 form is written as %XX.
bool keptInUri(char c) {
    // The set must match GLib's exactly, because the file name is a hash of the URI: one character
    // escaped differently gives another name, and thumbnails are no longer shared with other
    // programs.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!$&'()*+,-./:=@_~").find(c) != std::string_view::npos;
}

// Creates `folder` and any missing parents, each private to the user; existing folders
// keep their permissions.
bool makePrivateFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = paths::deletingLastPathComponent(folder);
    // The comparison ends the recursion at a path that is its own parent.
    if (parent != folder && !makePrivateFolder(parent)) return false;
    // EEXIST counts as success because another thread or program may create the folder between the
    // check above and this call.
    return ::mkdir(files::io::native(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// Whether a thumbnail's text chunks name `source` as it is now. A missing size is no
// fault: the size key is optional.
bool describes(const QImage& thumbnail, const ThumbnailCache::Source& source) {
    // The name is only a hash, so the full URI is compared as well.
    if (thumbnail.text(kUriKey) != source.uri) return false;
    bool ok = false;
    const qint64 modified = thumbnail.text(kModifiedKey).toLongLong(&ok);
    // Any difference makes the thumbnail stale, not just a newer file: a file replaced by an older
    // copy has changed too. A missing time leaves ok false and is refused.
    if (!ok || modified != source.modified) return false;
    const QString size = thumbnail.text(kSizeKey);
    return size.isEmpty() || size.toLongLong() == source.size;
}

std::optional<QImage> readThumbnail(const QString& file, const ThumbnailCache::Source& source) {
    QImage image;
    if (!image.load(file, "PNG") || !describes(image, source)) return std::nullopt;
    return image;
}

}  // namespace

// Cleaning removes a trailing slash and "." or ".." parts, which the prefix comparison in keeps()
// relies on.
ThumbnailCache::ThumbnailCache(QString root, QString application)
    : root_(QDir::cleanPath(std::move(root))), application_(std::move(application)) {}

QString ThumbnailCache::defaultRoot() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // An unset variable reads as an empty string, which is not an absolute path either.
    if (!QDir::isAbsolutePath(cache))
        cache = paths::appendingPathComponent(files::homeDirectory(), QStringLiteral(".cache"));
    return paths::appendingPathComponent(cache, QStringLiteral("thumbnails"));
}

// The version is part of the folder name, so failures recorded by one version do not stop another
// from trying the files again.
QString ThumbnailCache::defaultApplication() { return QStringLiteral("pelmora-" PELMORA_VERSION); }

ThumbnailCache::Size ThumbnailCache::sizeFor(int pixels) {
    // For example 128 gives Normal, 129 gives Large, and 2000 passes the whole loop and gives
    // XXLarge.
    for (Size size : kSizes)
        if (pixels <= int(size)) return size;
    return Size::XXLarge;
}

QString ThumbnailCache::folderName(Size size) {
    switch (size) {
    case Size::Normal: return QStringLiteral("normal");
    case Size::Large: return QStringLiteral("large");
    case Size::XLarge: return QStringLiteral("x-large");
    case Size::XXLarge: return QStringLiteral("xx-large");
    }
    return {};
}

QString ThumbnailCache::uriFor(const QString& path) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray uri("file://");
    // Goes byte by byte, so a character of several bytes becomes several escapes: "é" is C3 A9 in
    // UTF-8 and is written as %C3%A9.
    for (char c : path.toUtf8()) {
        if (keptInUri(c)) {
            uri += c;
        } else {
            // Where char is signed, bytes from 0x80 up are negative, and the shift below would
            // then index before the start of hex.
            const auto byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xF];
        }
    }
    return QString::fromLatin1(uri);
}

QString ThumbnailCache::thumbnailName(const QString& uri) {
    return QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

QString ThumbnailCache::thumbnailPath(const QString& path, Size size) const {
    return root_ + u'/' + folderName(size) + u'/' + thumbnailName(uriFor(path));
}

QString ThumbnailCache::failurePath(const QString& path) const {
    return root_ + QStringLiteral("/fail/") + application_ + u'/' + thumbnailName(uriFor(path));
}

std::optional<ThumbnailCache::Source> ThumbnailCache::sourceOf(const QString& path) {
    struct stat info {};
    // stat() follows links, so the time and size are those of the link's target, while the URI
    // names the path as given. The time is in whole seconds: two changes within one second differ
    // only if the size does.
    if (::stat(files::io::native(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Source{uriFor(path), qint64(info.st_mtim.tv_sec), qint64(info.st_size)};
}

bool ThumbnailCache::keeps(const QString& path) const {
    const auto inside = [](const QString& file, const QString& folder) {
        // The added slash keeps a sibling such as "thumbnails2" from counting as inside
        // "thumbnails". An empty folder, the canonical path of a root that does not exist yet,
        // would otherwise match every absolute path.
        return !folder.isEmpty() && file.startsWith(folder + u'/');
    };
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // Tested both as spelled and with links resolved, so a link elsewhere that leads into the
    // cache is caught as well.
    return !inside(QDir::cleanPath(path), root_) && !inside(canonical, QFileInfo(root_).canonicalFilePath());
}

std::optional<QImage> ThumbnailCache::find(const QString& path, const Source& source, Size size) const {
    for (Size kept : kSizes) {
        // Smaller thumbnails are passed over, as they would have to be enlarged.
        if (int(kept) < int(size)) continue;
        std::optional<QImage> found = readThumbnail(thumbnailPath(path, kept), source);
        if (!found) continue;
        const int side = int(size);
        // Only shrinks: a 512 x 340 thumbnail found for Large becomes 256 x 170, while one of a
        // small picture keeps its size.
        if (found->width() > side || found->height() > side)
            *found = found->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return found;
    }
    return std::nullopt;
}

bool ThumbnailCache::failed(const QString& path, const Source& source) const {
    // A mark is stale once the file's time or size changes, by the same test as a thumbnail, and
    // the file is then tried again.
    return readThumbnail(failurePath(path), source).has_value();
}

bool ThumbnailCache::store(const QString& path, const Source& source, Size size, const QImage& thumbnail) const {
    return keeps(path) && write(thumbnailPath(path, size), source, thumbnail);
}

bool ThumbnailCache::storeFailure(const QString& path, const Source& source) const {
    // The pixel means nothing; the mark exists to carry the text chunks that write() adds.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return keeps(path) && write(failurePath(path), source, mark);
}

bool ThumbnailCache::write(const QString& file, const Source& source, QImage image) const {
    // Brings palette and deeper formats to 8 bits per channel, with alpha only where there is
    // some. The image is a copy, so the texts set below do not reach the caller's.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.setText(kUriKey, source.uri);
    image.setText(kModifiedKey, QString::number(source.modified));
    image.setText(kSizeKey, QString::number(source.size));
    image.setText(QStringLiteral("Software"), QStringLiteral("Pelmora " PELMORA_VERSION));
    // Encoded in memory first, so a failure to encode leaves the cache untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer takes quality q as zlib level (100 - q) * 9 / 91, here 1: a 128 px
    // thumbnail is written in a quarter of the default level's time, about 10% larger.
    writer.setQuality(80);
    if (!writer.write(image)) return false;
    return makePrivateFolder(paths::deletingLastPathComponent(file)) && files::writeAtomicallyDisposable(file, bytes);
}
