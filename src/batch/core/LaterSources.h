#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Where each source stands in a job list, so that an output is never written over a source
// that the run has still to read.
class LaterSources {
public:
    // Looks at the sources as they are now: which exist, and where they lead.
    explicit LaterSources(const QStringList& sources);

    // Whether `path` is the source of an entry after `index`: the same file when both exist
    // (links and "." or ".." resolved), else the same cleaned absolute path.
    bool isLaterSource(const QString& path, int index) const;

private:
    QHash<QString, int> lastByFile_;          // existing sources, by canonical path
    QHash<QString, int> lastMissingByPath_;   // sources that do not exist, by cleaned path
    QHash<QString, int> lastByPath_;          // every source, by cleaned path
};
