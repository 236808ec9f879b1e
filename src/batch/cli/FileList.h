#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The job list of pelmora-batch's --files-from: one path a line, or, with -0, paths
// separated by NUL bytes (as `find -print0` writes them), so that any name a path can hold
// is safe. Empty entries are skipped, and so is a line end at the very end; nothing else
// is trimmed, so names may hold spaces, newlines (with -0) and leading dashes.

// Splits the list's bytes into paths' bytes.
QList<QByteArray> splitFileList(const QByteArray& list, bool nulSeparated);

// Reads the list from `file`, or from standard input when it is "-". Nothing, with the
// system's reason in `error`, when it cannot be read.
std::optional<QByteArray> readFileList(const QString& file, QString* error);
