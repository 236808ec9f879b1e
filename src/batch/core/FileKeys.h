#pragma once

#include <QHash>
#include <QString>

// One name for each file, however a path spells it, as the file system is now: the
// canonical path when the file exists (links, "." and ".." resolved), else that of its
// folder joined with its name (a dangling link counts as its target).
//
// Cheap for long job lists: one lstat per path, plus one realpath per folder (remembered)
// and per link.
class FileKeys {
public:
    struct Key {
        QString key;
        bool isFolder = false;   // the path leads to a folder (a link followed)
    };
    Key of(const QString& path);

private:
    Key of(const QString& path, int linksLeft);
    QString canonicalFolder(const QString& folder);

    QHash<QString, QString> folders_;   // a folder as spelt -> its canonical path
};
