/*
 * Copies a regular file or a whole folder tree to a destination that must not exist yet. copyPath
 * follows a link given as the source itself; below it, copyFolder and copyEntry call each other
 * down the tree and recreate links as links. A step that fails tries to remove what it created and
 * returns false, which ends the copy at each level above.
 */
#include "platform/FileServices.h"

#include "platform/FileServicesIo.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

QByteArray child(const QByteArray& folder, const QByteArray& name) { return folder + '/' + name; }

// Removes what a failed copy created, never following links.
void removeCreated(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    // A finished sub-folder may already carry a read-only mode copied from its source.
    ::chmod(path.constData(), 0700);
    bool listed = false;
    for (const QByteArray& name : io::entryNames(path, &listed)) removeCreated(child(path, name));
    ::rmdir(path.constData());
}

bool copyBytes(int in, int out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A read may fill only part of the buffer, so just `n` bytes go out: 70000 bytes can
        // arrive as 65536, then 4464.
        if (!io::writeAll(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
}

// O_NONBLOCK and the fstat check keep a FIFO swapped in after the caller's check from
// blocking or being read.
bool copyFile(const QByteArray& source, const QByteArray& destination, bool followLink) {
    const int in = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // O_EXCL refuses an existing destination, and this early return leaves it untouched. Mode 0600
    // keeps the bytes private until fchmod.
    const int out = ::open(destination.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // Set-id and sticky bits are dropped: 04755 becomes 0755.
    bool ok = copyBytes(in, out) && ::fchmod(out, st.st_mode & 0777) == 0;
    // closeChecked stands first so that `out` is closed even when copying failed.
    ok = io::closeChecked(out) && ok;
    ::close(in);
    if (!ok) ::unlink(destination.constData());
    return ok;
}

bool copyLink(const QByteArray& source, const QByteArray& destination, off_t sizeHint) {
    // readlink adds no terminator, hence the extra byte. A result that fills the buffer may be cut
    // short, so it is read again: with a hint of 0, a 5-byte target is tried at 1, 2, 4 and 8
    // bytes.
    std::vector<char> target(static_cast<std::size_t>(sizeHint) + 1);
    for (;;) {
        const ssize_t n = ::readlink(source.constData(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < target.size()) {
            target[static_cast<std::size_t>(n)] = '\0';
            return ::symlink(target.data(), destination.constData()) == 0;
        }
        target.resize(target.size() * 2);  // the link grew since lstat
    }
}

bool copyEntry(const QByteArray& source, const QByteArray& destination);

bool copyFolder(const QByteArray& source, const QByteArray& destination, mode_t mode) {
    bool listed = false;
    const QList<QByteArray> names = io::entryNames(source, &listed);
    if (!listed) return false;
    // Owner-only and writable while filling; the source's mode comes last.
    if (::mkdir(destination.constData(), 0700) != 0) return false;
    for (const QByteArray& name : names) {
        // The failed entry cleans up after itself; this removes the siblings already copied.
        if (!copyEntry(child(source, name), child(destination, name))) {
            removeCreated(destination);
            return false;
        }
    }
    // chmod ignores the umask, so the folder gets the source's exact bits, including setgid and
    // sticky.
    if (::chmod(destination.constData(), mode & 07777) != 0) {
        removeCreated(destination);
        return false;
    }
    return true;
}

// An entry inside a copied folder: links stay links, special files are left out.
bool copyEntry(const QByteArray& source, const QByteArray& destination) {
    struct stat st;
    if (::lstat(source.constData(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) return copyLink(source, destination, st.st_size);
    if (S_ISDIR(st.st_mode)) return copyFolder(source, destination, st.st_mode);
    if (S_ISREG(st.st_mode)) return copyFile(source, destination, false);
    // Reporting success here lets a folder holding a socket or FIFO still be copied.
    return true;
}

// A folder copied into itself would keep finding its own copy.
bool landsInside(const QString& destination, const QString& folder) {
    // The destination need not exist, and canonicalFilePath is empty for a missing path, so its
    // parent is resolved instead.
    const QString parent = paths::deletingLastPathComponent(QFileInfo(destination).absoluteFilePath());
    const QString into = QFileInfo(parent).canonicalFilePath();
    const QString from = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps /a/bc from counting as inside /a/b. The root is tested apart because
    // it would become "//".
    return !into.isEmpty() && (from == u"/" || into == from || into.startsWith(from + u'/'));
}

}  // namespace

bool copyPath(const QString& source, const QString& destination) {
    const QByteArray from = io::native(source);
    struct stat st;
    if (::stat(from.constData(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return copyFile(from, io::native(destination), true);
    if (S_ISDIR(st.st_mode))
        return !landsInside(destination, source) && copyFolder(from, io::native(destination), st.st_mode);
    return false;
}

}  // namespace files
