#pragma once

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStyledItemDelegate>

class FSNodeInfo;

// Draws a folder browser row: the icon on the left, vertically centred, then the name in
// the row's font (underlined for a link), greyed when the row is disabled. Folders get no
// branch arrow: the next column shows what they hold.
class FSBrowserCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QSize kIconSize{16, 16};
    static constexpr qreal kRowHeight = 20.0;

    // A row's parts in its frame; y grows downwards.
    struct Layout {
        QRectF iconPart;
        QRectF textPart;
        QPointF iconOrigin;  // the icon's top-left corner
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The text attributes of a node's row: the system font, underlined for a link.
    static QFont stringAttributesForNode(const FSNodeInfo& node);
    // A row's size for an icon of size `icon` (empty for none) and a text needing `text`.
    static QSizeF cellSize(QSizeF icon, QSizeF text);
    // Where the icon and the text of a row framed by `frame` go.
    static Layout layoutForFrame(const QRectF& frame, QSizeF icon);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // Leaves the decoration out: the base class draws and measures the text alone.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    // The row's icon at kIconSize; null when the row has none.
    static QPixmap iconImage(const QModelIndex& index);
};
