/*
 * Reads a whole list of paths into memory and cuts it into entries, keeping names as raw bytes so
 * that none needs decoding.
 */
#include "batch/cli/FileList.h"

#include <QFile>
#include <cstdio>

QList<QByteArray> splitFileList(const QByteArray& list, bool nulSeparated) {
    QList<QByteArray> paths = list.split(nulSeparated ? '\0' : '\n');
    paths.removeIf([](const QByteArray& path) { return path.isEmpty(); });
    return paths;
}

std::optional<QByteArray> readFileList(const QString& file, QString* error) {
    QFile list;
    // Standard input is opened through the existing C stream, since QFile would take "-" as a
    // file's name.
    const bool opened = file == u"-" ? list.open(stdin, QIODevice::ReadOnly) : (list.setFileName(file), list.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = list.errorString();
        return std::nullopt;
    }
    QByteArray bytes = list.readAll();
    if (list.error() != QFileDevice::NoError) {
        *error = list.errorString();
        return std::nullopt;
    }
    return bytes;
}
