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

// Renames `from` to `to` unless something exists at `to` (then fails with EEXIST), in one
// step where the file system allows it (renameat2 with RENAME_NOREPLACE), else by a hard
// link, which cannot replace either, and an unlink. -1 with errno set on failure.
int renameNoReplace(const char* from, const char* to);

// Closes `fd`, reporting a failed close (a late write error) as failure.
bool closeChecked(int fd);

}  // namespace files::io
