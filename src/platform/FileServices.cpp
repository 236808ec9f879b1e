/*
 * Answers questions about paths by asking the system with stat, lstat and access; a call that
 * fails counts as a no.
 */
#include "platform/FileServices.h"

#include "platform/FileServicesIo.h"
#include "platform/NaturalOrder.h"

#include <QDir>

#include <sys/stat.h>
#include <unistd.h>

namespace files {

QStringList directoryContents(const QString& folder) {
    bool ok = false;
    QStringList names;
    for (const QByteArray& name : io::entryNames(io::native(folder), &ok)) names << QFile::decodeName(name);
    sortNaturally(names);
    return names;
}

bool fileExists(const QString& path, bool* isDirectory) {
    struct stat st;
    const bool exists = ::stat(io::native(path).constData(), &st) == 0;
    // st is filled only when stat succeeds, so exists is tested first.
    if (isDirectory) *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

bool isSymbolicLink(const QString& path) {
    struct stat st;
    // lstat, as stat would report the link's target and never a link.
    return ::lstat(io::native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isRegularFile(const QString& path) {
    struct stat st;
    return ::stat(io::native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isReadableFile(const QString& path) { return ::access(io::native(path).constData(), R_OK) == 0; }

QString homeDirectory() {
    const QString home = qEnvironmentVariable("HOME");
    // An unset HOME and an empty one are treated alike.
    return home.isEmpty() ? QDir::homePath() : home;
}

}  // namespace files
