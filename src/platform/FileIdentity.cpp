/*
 * Turns what stat reports into a value that can be compared later.
 */
#include "platform/FileIdentity.h"

#include <QFile>
#include <sys/stat.h>

FileIdentity fileIdentityOf(const struct stat& info) {
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), qint64(info.st_mtim.tv_sec),
            qint64(info.st_mtim.tv_nsec)};
}

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat info;
    // Every failure gives nothing, a folder that may not be searched included.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
    return fileIdentityOf(info);
}
