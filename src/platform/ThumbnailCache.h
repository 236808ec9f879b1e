#pragma once

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <optional>

// The desktop's shared thumbnail cache, as file managers keep it: PNG files under
// $XDG_CACHE_HOME/thumbnails/<size>/, named by the MD5 of the file's URI, carrying the
// file's URI and modification time (and size) in text chunks. A thumbnail whose recorded
// time differs from the file's is stale. A file that could not be read is recorded under
// fail/<application>/ so it is not tried again until it changes. Safe to use from several
// threads: every call works on files only.
class ThumbnailCache {
public:
    // The sizes of the cache's folders: the longest side of the thumbnails kept in each.
    enum class Size { Normal = 128, Large = 256, XLarge = 512, XXLarge = 1024 };

    // What the cache keys a file by: its URI and its state on disk.
    struct Source {
        QString uri;
        qint64 modified = 0;  // seconds since the epoch
        qint64 size = 0;      // bytes
        bool operator==(const Source&) const = default;
    };

    // `root` is the thumbnails folder itself; `application` names the failure folder.
    ThumbnailCache(QString root, QString application);
    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails when the variable is unset or
    // not an absolute path.
    static QString defaultRoot();
    static QString defaultApplication();

    // The smallest folder whose thumbnails cover `pixels`, the largest one past that.
    static Size sizeFor(int pixels);
    static QString folderName(Size size);
    // The URI of an absolute path, escaped as GLib escapes file URIs ("file:///a%20b.jpg").
    static QString uriFor(const QString& path);
    // The name of a file's thumbnail: the MD5 of its URI in hex, ".png".
    static QString thumbnailName(const QString& uri);

    const QString& root() const { return root_; }
    QString thumbnailPath(const QString& path, Size size) const;
    QString failurePath(const QString& path) const;

    // The file's key now; nothing when it is not a regular file (links followed).
    static std::optional<Source> sourceOf(const QString& path);
    // Whether thumbnails of the file may be kept here: never for the cache's own files.
    bool keeps(const QString& path) const;

    // A fresh thumbnail of `source` at `size` or a larger size, scaled to fit `size`;
    // nothing when there is none or it is stale.
    std::optional<QImage> find(const QString& path, const Source& source, Size size) const;
    // Whether a failure to read `source`, as it is now, is recorded.
    bool failed(const QString& path, const Source& source) const;

    // Writes `thumbnail` (fitted to `size` already) for `source`, atomically, owner-only.
    bool store(const QString& path, const Source& source, Size size, const QImage& thumbnail) const;
    bool storeFailure(const QString& path, const Source& source) const;

private:
    bool write(const QString& file, const Source& source, QImage image) const;
    QString root_;
    QString application_;
};
