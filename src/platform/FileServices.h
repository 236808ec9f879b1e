#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// File-system services. Every function is synchronous and reports failure through its
// result, never by throwing.
namespace files {

// The entry names of a folder (not paths), without "." and "..", hidden names included,
// in natural order ("img2" before "img10"; see NaturalOrder.h). Empty when it cannot be
// listed.
QStringList directoryContents(const QString& folder);

// Whether an entry exists, a final symbolic link followed; `isDirectory` (optional) is
// set true for a folder and false otherwise, also when nothing exists.
bool fileExists(const QString& path, bool* isDirectory = nullptr);
// Whether the entry itself (a final link not followed) is a symbolic link.
bool isSymbolicLink(const QString& path);
// Whether the entry, a final link followed, is a regular file.
bool isRegularFile(const QString& path);
// Whether this process may read the entry.
bool isReadableFile(const QString& path);

// Copies a regular file, or a folder with its contents, to `destination`, which must
// not exist: an existing destination is never replaced and the copy fails. Devices,
// FIFOs and sockets are not copied; links inside a copied folder are copied as links.
// A failed copy leaves nothing behind at `destination`.
bool copyPath(const QString& source, const QString& destination);

// Writes `bytes` as the file at `path` all at once: into a temporary file in the same
// folder, renamed over `path` when complete. A failure leaves any old file intact and
// no temporary file behind. A symbolic link at `path` is replaced, not written through.
// New files get the usual permissions (0666 less the umask). On failure `error` (when
// given) gets the system's reason, e.g. "Permission denied".
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// As writeAtomically, but never replaces anything: the final rename fails when an entry
// has appeared at `path` meanwhile (made by another program, say). `exists` is then set,
// nothing is written and no temporary file is left.
bool writeAtomicallyNew(const QString& path, const QByteArray& bytes, bool* exists, QString* error = nullptr);
// For files that can be made again (a cache): as writeAtomically, but readable and writable
// by the owner only (0600), and not waited onto the disk; a crash may lose the file, never
// leave part of it in place.
bool writeAtomicallyDisposable(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Writes what it is given into a file open for reading and writing, at its start; false to
// give up, with the system's reason in `error` when it is one.
using FileContent = std::function<bool(int fd, QString* error)>;
// As writeAtomically and writeAtomicallyNew with bytes, for content written as it is
// made. When `write` gives up, nothing is written and false is returned.
bool writeAtomically(const QString& path, const FileContent& write, QString* error = nullptr);
bool writeAtomicallyNew(const QString& path, const FileContent& write, bool* exists, QString* error = nullptr);

QString homeDirectory();

}  // namespace files
