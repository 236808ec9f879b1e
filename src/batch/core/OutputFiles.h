#pragma once

#include <QString>

// File operations of the batch's outputs, each reporting the system's reason on failure.
namespace batchfiles {

// Makes the folder `path` with any missing parents (as mkdir -p). True when it exists as a
// folder afterwards.
bool makeFolder(const QString& path, QString* error);

// Copies `source` (a file, or a folder with its contents) to `destination`, replacing what
// is there in one step: the copy is made beside it first, then renamed over it. A failure
// leaves `destination` as it was.
bool copyReplacing(const QString& source, const QString& destination, QString* error);

}  // namespace batchfiles
