#include "platform/FileServices.h"

#include "platform/FileServicesIo.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// umask can only be read by setting it, which races with files created meanwhile on
// other threads; reading it once, on first use, keeps that window to a single moment.
mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t current = ::umask(022);
        ::umask(current);
        return current;
    }();
    return mask;
}

bool write(const QString& path, const FileContent& content, bool replace, mode_t mode, bool sync, bool* exists,
           QString* error) {
    // The first failing call's errno says why; later clean-up must not overwrite it.
    const auto fail = [error](int code) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(code));
        return false;
    };
    QString folder = paths::deletingLastPathComponent(path);
    if (folder.isEmpty()) folder = QStringLiteral(".");
    const QString hiddenName = u'.' + paths::lastPathComponent(path) + QStringLiteral(".XXXXXX");
    QByteArray temp = io::native(paths::appendingPathComponent(folder, hiddenName));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    QString contentError;
    if (!content(fd, &contentError)) {
        ::close(fd);
        ::unlink(temp.constData());
        if (error) *error = contentError;
        return false;
    }
    // mkstemp makes the file 0600; a new file should look like any other the user creates
    // (unless `mode` says otherwise).
    bool ok = (!sync || ::fsync(fd) == 0) && ::fchmod(fd, mode & ~processUmask()) == 0;
    int code = ok ? 0 : errno;
    if (!io::closeChecked(fd) && ok) {
        ok = false;
        code = errno;
    }
    const QByteArray target = io::native(path);
    if (ok && (replace ? ::rename(temp.constData(), target.constData())
                       : io::renameNoReplace(temp.constData(), target.constData())) == 0)
        return true;
    if (ok) code = errno;
    if (exists) *exists = !replace && code == EEXIST;
    ::unlink(temp.constData());
    return fail(code);
}

FileContent contentOf(const QByteArray& bytes) {
    return [&bytes](int fd, QString* error) {
        if (io::writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))) return true;
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
}

}  // namespace

bool writeAtomically(const QString& path, const FileContent& content, QString* error) {
    return write(path, content, true, 0666, true, nullptr, error);
}

bool writeAtomicallyNew(const QString& path, const FileContent& content, bool* exists, QString* error) {
    *exists = false;
    return write(path, content, false, 0666, true, exists, error);
}

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    return writeAtomically(path, contentOf(bytes), error);
}

bool writeAtomicallyDisposable(const QString& path, const QByteArray& bytes, QString* error) {
    return write(path, contentOf(bytes), true, 0600, false, nullptr, error);
}

bool writeAtomicallyNew(const QString& path, const QByteArray& bytes, bool* exists, QString* error) {
    return writeAtomicallyNew(path, contentOf(bytes), exists, error);
}

}  // namespace files
