/*
 * Answers questions about one file system entry by building its absolute path and asking the file
 * services anew on each call. Listings give child nodes that hold a pointer to the node they were
 * made from, and absolutePath() walks those pointers up to a node without a parent. Icons come
 * from the desktop by path, then by extension, and are brought to the wanted size before a link's
 * arrow is laid over them.
 */
#include "batch/FSNodeInfo.h"

#include "batch/NodeIcons.h"
#include "platform/FileServices.h"
#include "platform/ImageFileTypes.h"
#include "platform/Paths.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>

#include <utility>

namespace {

// The icon's pixels at exactly `size`: themes may lack the size asked for.
QPixmap pixmapOfSize(const QIcon& icon, QSize size) {
    // The ratio 1.0 keeps the result in plain pixels on a scaled screen. QIcon may return a
    // smaller pixmap than asked for, hence the scaling below.
    const QPixmap pixmap = icon.pixmap(size, 1.0);
    if (pixmap.isNull() || pixmap.size() == size) return pixmap;
    return pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QIcon desktopIconForFile(const QString& path) { return QFileIconProvider().icon(QFileInfo(path)); }

// The made-up name "file." plus the extension serves only for matching: MatchExtension does not
// open any file. If the theme lacks the type's own icon, the icon of its broader family is tried;
// the result may still be null.
QIcon desktopIconForFileType(const QString& extension) {
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
    const QIcon icon = QIcon::fromTheme(type.iconName());
    return icon.isNull() ? QIcon::fromTheme(type.genericIconName()) : icon;
}

// The icon (which may be null) with the link arrow over it, both at `size`.
QPixmap withLinkArrow(const QPixmap& icon, QSize size) {
    QPixmap result(size);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // Source mode copies the icon with its transparency as it is; the arrow then needs SourceOver,
    // or its transparent parts would wipe out the icon. With a null icon, the arrow stands alone
    // on a transparent ground.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!icon.isNull()) painter.drawPixmap(0, 0, icon);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap arrow = namedImage(kLinkArrowImage);
    painter.drawPixmap(QRect(QPoint(0, 0), size),
                       arrow.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return result;
}

}  // namespace

FSNodeInfo::FSNodeInfo(const FSNodeInfo* parent, QString relativePath)
    : relativePath_(std::move(relativePath)), parentNode_(parent) {}

FSNodeInfo FSNodeInfo::nodeWithParent(const FSNodeInfo* parent, const QString& relativePath) {
    return FSNodeInfo(parent, relativePath);
}

// Recursive up to the parentless node, whose relative path is already absolute. Under "/", "home"
// gives "/home" and its child "a" gives "/home/a"; without clearing the "/" the first would be
// "//home".
QString FSNodeInfo::absolutePath() const {
    if (!parentNode_) return relativePath_;
    QString parentPath = parentNode_->absolutePath();
    if (parentPath == u"/") parentPath.clear();
    return parentPath + u'/' + relativePath_;
}

QString FSNodeInfo::lastPathComponent() const { return paths::lastPathComponent(relativePath_); }

bool FSNodeInfo::isDirectory() const {
    bool directory = false;
    return files::fileExists(absolutePath(), &directory) && directory;
}

bool FSNodeInfo::isLink() const { return files::isSymbolicLink(absolutePath()); }

bool FSNodeInfo::isReadable() const { return files::isReadableFile(absolutePath()); }

bool FSNodeInfo::isVisible() const {
    const QString name = lastPathComponent();
    return !name.isEmpty() && name.at(0) != u'.';
}

QString FSNodeInfo::fsType() const {
    return isDirectory() ? QStringLiteral("Directory") : QStringLiteral("Non-Directory");
}

// The nodes returned store the address of this node, so it must neither move nor be destroyed
// while their paths are still asked for.
std::vector<FSNodeInfo> FSNodeInfo::subNodes() const {
    const QString folder = absolutePath();
    const QStringList types = imageFileTypes();
    std::vector<FSNodeInfo> nodes;
    for (const QString& name : files::directoryContents(folder)) {
        // An image name is taken on its extension alone, without asking the file system.
        bool directory = false;
        // The extension test short-circuits the file system call, so a folder whose name ends in
        // an image extension is let in without a check. Other names pass only if they exist and
        // are folders.
        const bool included = types.contains(paths::pathExtension(name)) ||
                              (files::fileExists(paths::appendingPathComponent(folder, name), &directory) && directory);
        if (included) nodes.emplace_back(this, name);
    }
    return nodes;
}

std::vector<FSNodeInfo> FSNodeInfo::visibleSubNodes() const {
    std::vector<FSNodeInfo> nodes = subNodes();
    std::erase_if(nodes, [](const FSNodeInfo& node) { return !node.isVisible(); });
    return nodes;
}

// A link gets its arrow even when no desktop icon was found. The default image is returned in its
// own size, not scaled to `size`, so a caller needing exact pixels must scale it.
QPixmap FSNodeInfo::iconImageOfSize(QSizeF size) const {
    const QString path = absolutePath();
    const QSize pixels = size.toSize();
    QIcon icon = desktopIconForFile(path);
    if (icon.isNull()) icon = desktopIconForFileType(paths::pathExtension(path));
    const QPixmap pixmap = pixmapOfSize(icon, pixels);
    if (isLink()) return withLinkArrow(pixmap, pixels);
    return pixmap.isNull() ? namedImage(kDefaultImage) : pixmap;
}
