/*
 * Turns a path into a key that is the same whether the file is reached by a relative path, a
 * dotted one or a symbolic link, and tells whether it is a folder. The folder part is resolved
 * through the file system and cached, while a plain name is appended as given, so a file not made
 * yet gets a key too.
 */
#include "batch/core/FileKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMostLinksFollowed = 40;   // as the kernel's own limit

QString realPath(const QString& path) {
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), resolved)) return {};
    return QFile::decodeName(resolved);
}

QString joined(const QString& folder, const QString& name) {
    return folder == u"/" ? folder + name : folder + u'/' + name;
}

}  // namespace

FileKeys::Key FileKeys::of(const QString& path) { return of(path, kMostLinksFollowed); }

FileKeys::Key FileKeys::of(const QString& path, int linksLeft) {
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    const qsizetype slash = absolute.lastIndexOf(u'/');
    // For /x the part before the slash is empty, so the root is named outright.
    const QString folder = slash == 0 ? QStringLiteral("/") : absolute.left(slash);
    const QString name = absolute.mid(slash + 1);
    struct stat st;
    const bool exists = ::lstat(QFile::encodeName(absolute).constData(), &st) == 0;
    // Such an ending names no entry to append, so the whole path is resolved: /a/b/.. gives /a
    // when b is a plain folder.
    if (name.isEmpty() || name == u"." || name == u"..") {
        const QString canonical = realPath(absolute);
        return {canonical.isEmpty() ? QDir::cleanPath(absolute) : canonical, exists && S_ISDIR(st.st_mode)};
    }
    if (exists && S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::stat(QFile::encodeName(absolute).constData(), &target) == 0) return {realPath(absolute), S_ISDIR(target.st_mode)};
        // Dangling: the file it would make is the target's.
        const QString link = QFileInfo(absolute).symLinkTarget();
        // Each hop spends one of the links allowed, so a cycle ends and falls back to the path of
        // the link it stopped at.
        if (!link.isEmpty() && linksLeft > 0) return of(link, linksLeft - 1);
    }
    return {joined(canonicalFolder(folder), name), exists && S_ISDIR(st.st_mode)};
}

QString FileKeys::canonicalFolder(const QString& folder) {
    auto known = folders_.constFind(folder);
    if (known != folders_.cend()) return *known;
    // A folder that does not exist (yet) is taken as its cleaned path would be.
    QString canonical = realPath(folder);
    if (canonical.isEmpty()) {
        const QString cleaned = QDir::cleanPath(folder);
        // Cleaning can help where a folder on the way is missing: /a/new/../b fails without new,
        // while /a/b may exist.
        canonical = realPath(cleaned);
        if (canonical.isEmpty()) canonical = cleaned;
    }
    folders_.insert(folder, canonical);
    return canonical;
}
