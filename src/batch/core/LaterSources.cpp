/*
 * Remembers the last index at which each source occurs, so a query need only compare indexes. The
 * maps are filled once; each query resolves its path afresh.
 */
#include "batch/core/LaterSources.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString cleanedAbsolute(const QFileInfo& info) { return QDir::cleanPath(info.absoluteFilePath()); }

// An absent key reads as -1, so it is never later. With last index 5, entry 2 gets true but entry
// 5 itself false.
bool after(const QHash<QString, int>& last, const QString& key, int index) { return last.value(key, -1) > index; }

}  // namespace

LaterSources::LaterSources(const QStringList& sources) {
    // Later entries overwrite earlier ones, so each key keeps its last index.
    for (int i = 0; i < sources.size(); ++i) {
        const QFileInfo info(sources[i]);
        const QString cleaned = cleanedAbsolute(info);
        const QString canonical = info.canonicalFilePath();
        lastByPath_.insert(cleaned, i);
        if (canonical.isEmpty())
            lastMissingByPath_.insert(cleaned, i);
        else
            lastByFile_.insert(canonical, i);
    }
}

bool LaterSources::isLaterSource(const QString& path, int index) const {
    const QFileInfo info(path);
    const QString cleaned = cleanedAbsolute(info);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) return after(lastByPath_, cleaned, index);
    // The second test catches a source that was missing at construction but exists now.
    return after(lastByFile_, canonical, index) || after(lastMissingByPath_, cleaned, index);
}
