#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstddef>

// Small POSIX helpers shared by the file services.
namespace files::io {

// The path as the file system spells it.
inline QByteArray native(const QString& path) { return QFile::encodeName(path); }

// The entry names of `folder` without "." and "..", unsorted; `ok` false when it cannot
// be listed.
QList<QByteArray> entryNames(const QByteArray& folder, bool* ok);

// Writes all `size` bytes to `fd`, through short writes and interruptions.
bool writeAll(int fd, const char* data, std::size_t size);

// Closes `fd`, reporting a failed close (a late write error) as failure.
bool closeChecked(int fd);

}  // namespace files::io
