#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct stat;

// Which file a path named at one moment: its device and inode, its size and its last
// modification to the nanosecond. A file rewritten, replaced or touched since gets another
// identity (a rewrite within one clock tick of the file system, to the same size, cannot
// be told apart; nothing short of reading the file again could).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity fileIdentityOf(const struct stat& info);
// The identity of the file at `path`, a final link followed; nothing when there is none.
std::optional<FileIdentity> fileIdentity(const QString& path);
