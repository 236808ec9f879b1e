#include "platform/Paths.h"

namespace paths {
namespace {

// Trailing "/" removed, but "/" (or only slashes) stays "/".
QString withoutTrailingSlashes(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/') --end;
    return path.left(end);
}

// Index of the last dot of the last component, or -1.
qsizetype lastDot(const QString& trimmed) {
    const qsizetype dot = trimmed.lastIndexOf(u'.');
    return dot > trimmed.lastIndexOf(u'/') ? dot : -1;
}

}  // namespace

QString appendingPathComponent(const QString& path, const QString& name) {
    if (path.isEmpty()) return name;
    const QString folder = withoutTrailingSlashes(path);
    if (name.isEmpty()) return folder;
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'/') ++start;
    const QString base = folder == u"/" ? QString() : folder;
    return base + u'/' + name.mid(start);
}

QString lastPathComponent(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == u"/") return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}

QString pathExtension(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype dot = lastDot(trimmed);
    return dot < 0 ? QString() : trimmed.mid(dot + 1);
}

QString deletingLastPathComponent(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0) return QString();
    if (slash == 0) return QStringLiteral("/");
    return withoutTrailingSlashes(trimmed.left(slash));
}

QString deletingPathExtension(const QString& path) {
    const QString trimmed = withoutTrailingSlashes(path);
    // A hidden name (".jpg") and a trailing dot keep their text: nothing is left to name
    // the file once they are cut.
    const qsizetype dot = lastDot(trimmed);
    const qsizetype nameStart = trimmed.lastIndexOf(u'/') + 1;
    if (dot <= nameStart || dot == trimmed.size() - 1) return trimmed;
    return trimmed.left(dot);
}

QUrl fileUrlFromPath(const QString& path) { return QUrl::fromLocalFile(path); }

QString pathFromUrl(const QUrl& url) { return url.toLocalFile(); }

}  // namespace paths
