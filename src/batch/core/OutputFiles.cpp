/*
 * Makes folders and puts copies in place with system calls; a failure goes through one helper that
 * fills the optional `error` and yields false.
 */
#include "batch/core/OutputFiles.h"

#include "platform/FileServices.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace batchfiles {
namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

bool fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

// stat follows links, so a link to a folder counts as one.
bool isFolder(const QByteArray& path) {
    struct stat info;
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool makeFolder(const QString& path, QString* error) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // Each prefix in turn, so the reason given is that of the component that failed.
    for (qsizetype end = native.indexOf('/', 1); ; end = native.indexOf('/', end + 1)) {
        // For "/a/b" the prefixes are "/a" and then "/a/b"; the search starts at 1 to skip the
        // leading slash.
        const QByteArray prefix = end < 0 ? native : native.left(end);
        if (::mkdir(prefix.constData(), 0777) != 0) {
            // Saved at once, since the stat in isFolder may overwrite errno.
            const int code = errno;
            if (code != EEXIST) return fail(error, systemError(code));
            if (!isFolder(prefix)) return fail(error, systemError(ENOTDIR));
        }
        if (end < 0) return true;
    }
}

bool copyReplacing(const QString& source, const QString& destination, QString* error) {
    QString folder = paths::deletingLastPathComponent(destination);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    // A private folder beside the target gives the copy a free name on the same file system.
    QByteArray scratch = QFile::encodeName(paths::appendingPathComponent(folder, QStringLiteral(".pelmora-copy-XXXXXX")));
    // mkdtemp writes the chosen name over the X's in place, so scratch is decoded only afterwards.
    if (!::mkdtemp(scratch.data())) return fail(error, systemError(errno));
    const QString scratchPath = QFile::decodeName(scratch);
    const QString copy = paths::appendingPathComponent(scratchPath, QStringLiteral("copy"));
    bool ok = files::copyPath(source, copy) || fail(error, QStringLiteral("the copy failed"));
    // The destination is touched only here, once the copy is complete.
    if (ok && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(destination).constData()) != 0)
        ok = fail(error, systemError(errno));
    // Runs after success and failure alike, to clear a partial copy too; by now errno has been
    // turned into text.
    QDir(scratchPath).removeRecursively();
    return ok;
}

}  // namespace batchfiles
