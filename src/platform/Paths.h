#pragma once

#include <QString>
#include <QUrl>

// Path-string operations. Paths are absolute with "/" between components; a name is one
// component.
namespace paths {

// `path` and `name` joined by exactly one "/" (also when `path` is "/"); `name` may hold
// several components ("Pictures/batch"). An empty path gives the name.
QString appendingPathComponent(const QString& path, const QString& name);
// The last component; "/" for "/"; a bare name unchanged; trailing "/" ignored.
QString lastPathComponent(const QString& path);
// The text after the last "." of the last component, without the dot; empty when none.
QString pathExtension(const QString& path);
// The folder part without a trailing "/": "/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "".
QString deletingLastPathComponent(const QString& path);
// The last component's last extension and its dot removed: "/a/b.tar.gz" -> "/a/b.tar".
QString deletingPathExtension(const QString& path);

QUrl fileUrlFromPath(const QString& path);
QString pathFromUrl(const QUrl& url);

}  // namespace paths
