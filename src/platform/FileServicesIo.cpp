#include "platform/FileServicesIo.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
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

bool closeChecked(int fd) {
    // Linux releases the descriptor even when close reports EINTR, so never retry.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace files::io
