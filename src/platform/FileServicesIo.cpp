#include "platform/FileServicesIo.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace files::io {

QList<QByteArray> entryNames(const QByteArray& folder, bool* ok) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    *ok = dir != nullptr;
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names << QByteArray(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // Only a file system (or kernel) without the flag falls back; any other failure stands.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

bool closeChecked(int fd) {
    // Linux releases the descriptor even when close reports EINTR, so never retry.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace files::io
