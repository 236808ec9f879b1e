// BatchController: the folder browser's actions and the inspector beside it.
#include "batch/BatchController.h"

#include "batch/FSNodeInfo.h"
#include "batch/FileBrowser.h"

#include <QLabel>
#include <QPixmap>

namespace {

constexpr QSizeF kInspectorIconSize(128, 128);

// Escaped, with runs of spaces kept (rich text would fold them into one) and the line
// still free to wrap at them.
QString richText(const QString& plain) {
    // Without the escaping, a file name holding < or & would be read as markup.
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + plain.toHtmlEscaped() + QStringLiteral("</span>");
}

}  // namespace

// Column 0 is the root and needs no browser; for other columns a missing browser gives an empty
// path. bt_add() joins the selected names to this folder.
QString BatchController::fsPathToColumn(int column) const {
    if (column == 0) return QStringLiteral("/");
    return filebrowser ? filebrowser->pathToColumn(column) : QString();
}

void BatchController::browserSingleClick(QObject*) {
    const int selected = filebrowser ? filebrowser->selectedCellCount() : 0;
    QString text;
    QPixmap icon;
    // Only a single selection has a node to describe; for none or several, icon stays null and a
    // fixed text is shown.
    if (selected == 1) {
        const FSNodeInfo node(nullptr, filebrowser->path());
        text = attributedInspectorStringForFSNode(node);
        icon = node.iconImageOfSize(kInspectorIconSize);
    } else {
        text = selected > 1 ? QStringLiteral("Multiple Selection") : QStringLiteral("No Selection");
    }
    if (node_info) node_info->setText(text);
    if (!node_icon) return;
    // A null icon clears the label, so the picture of the item selected before does not linger.
    if (icon.isNull())
        node_icon->clear();
    else
        node_icon->setPixmap(icon);
}

void BatchController::browserDoubleClick(QObject* sender) {
    if (!filebrowser) return;
    // The path is taken before the inspector is refreshed, and is added without looking at how
    // many items are selected.
    const QString path = filebrowser->path();
    browserSingleClick(sender);
    datos.append(path);
    reloadTable();
}

QString BatchController::attributedInspectorStringForFSNode(const FSNodeInfo& node) {
    return QStringLiteral("<b>Name: </b>") + richText(node.lastPathComponent()) + QStringLiteral("<br>") +
           QStringLiteral("<b>Type: </b>") + richText(node.fsType()) + QStringLiteral("<br>");
}
