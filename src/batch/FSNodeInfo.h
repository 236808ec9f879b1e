#pragma once

#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <vector>

// One entry of the file system, named by a path relative to a parent node. Every query
// asks the file system at the moment it is made, so a node never goes stale. Nodes are
// short-lived values: a child keeps a pointer to its parent, which must outlive it.
class FSNodeInfo {
public:
    // `relativePath` is an entry name of the parent's folder, or, without a parent, a
    // whole absolute path.
    FSNodeInfo(const FSNodeInfo* parent, QString relativePath);
    static FSNodeInfo nodeWithParent(const FSNodeInfo* parent, const QString& relativePath);

    const QString& relativePath() const { return relativePath_; }
    const FSNodeInfo* parentNode() const { return parentNode_; }

    // The parent's path and the relative path joined by "/" ("/" as parent adds nothing).
    QString absolutePath() const;
    QString lastPathComponent() const;
    // Links are followed, so a link to a folder is a directory.
    bool isDirectory() const;
    bool isLink() const;
    bool isReadable() const;
    // False for an empty name or one beginning with ".".
    bool isVisible() const;
    // "Directory" or "Non-Directory".
    QString fsType() const;

    // The sub-folders and image files, hidden ones included, in listing order; empty when
    // the folder cannot be listed. The children point to this node.
    std::vector<FSNodeInfo> subNodes() const;
    std::vector<FSNodeInfo> visibleSubNodes() const;

    // The desktop's icon for the entry (else for its extension) at `size`, with the link
    // arrow drawn over it for a link; the default image when the desktop has none.
    QPixmap iconImageOfSize(QSizeF size) const;

private:
    QString relativePath_;
    const FSNodeInfo* parentNode_ = nullptr;
};
