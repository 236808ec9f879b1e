/*
 * Paints a row in two halves: the icon and its background by hand, the text by the base delegate
 * in the rectangle that is left. The base class calls initStyleOption() both when it draws and
 * when it measures, and the override strips the icon there, so the icon is neither drawn nor
 * counted twice. The size and layout arithmetic is kept in static functions that need no painter.
 */
#include "batch/FSBrowserCell.h"

#include "batch/FSNodeInfo.h"

#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kIconInset = 4.0;
constexpr qreal kIconPartPadding = 6.0;  // the inset and two units after the icon
constexpr qreal kTextPadding = 4.0;

// The base class fills only the text part, so this picks the brush by the same states (disabled,
// active window or not, selected); otherwise the row would show a seam beside the icon.
QBrush iconPartBackground(const QStyleOptionViewItem& option) {
    QPalette::ColorGroup group = QPalette::Disabled;
    if (option.state & QStyle::State_Enabled)
        group = (option.state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    return option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base);
}

}  // namespace

QFont FSBrowserCell::stringAttributesForNode(const FSNodeInfo& node) {
    QFont font = QGuiApplication::font();
    font.setUnderline(node.isLink());
    return font;
}

// A 16 wide icon and a 50 wide text give 16 + 4 + 4 + 50 = 74. The text's own height is ignored,
// which keeps rows equally high.
QSizeF FSBrowserCell::cellSize(QSizeF icon, QSizeF text) {
    return QSizeF(icon.width() + kIconInset + kTextPadding + text.width(), kRowHeight);
}

// For a 100 x 20 frame at the origin and a 16 x 16 icon, the icon part is 22 wide, the text part
// gets the other 78, and the icon starts at (4, 2). In a frame narrower than 22 the icon part
// takes it all and the text width is 0, never negative.
FSBrowserCell::Layout FSBrowserCell::layoutForFrame(const QRectF& frame, QSizeF icon) {
    const qreal iconPartWidth = std::min(icon.width() + kIconPartPadding, frame.width());
    Layout layout;
    layout.iconPart = QRectF(frame.x(), frame.y(), iconPartWidth, frame.height());
    layout.textPart = QRectF(frame.x() + iconPartWidth, frame.y(), frame.width() - iconPartWidth, frame.height());
    // Rounded up so the icon sits on whole pixels, the lower half getting the odd one.
    const qreal bottom = std::ceil((frame.height() + icon.height()) * 0.5);
    layout.iconOrigin = QPointF(frame.x() + kIconInset, frame.y() + bottom - icon.height());
    return layout;
}

void FSBrowserCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QPixmap icon = iconImage(index);
    // Without an icon the text gets the whole row, with no gap on the left.
    if (icon.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const Layout layout = layoutForFrame(option.rect, icon.size());
    painter->fillRect(layout.iconPart, iconPartBackground(option));
    painter->drawPixmap(layout.iconOrigin, icon);
    QStyleOptionViewItem textOption(option);
    textOption.rect = layout.textPart.toRect();
    QStyledItemDelegate::paint(painter, textOption, index);
}

QSize FSBrowserCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QSizeF size = cellSize(iconImage(index).size(), QStyledItemDelegate::sizeHint(option, index));
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void FSBrowserCell::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call has to come first: it fills in the decoration from the model, which the next
    // lines take out again.
    QStyledItemDelegate::initStyleOption(option, index);
    option->features &= ~QStyleOptionViewItem::HasDecoration;
    option->icon = QIcon();
    option->decorationSize = QSize();
}

QPixmap FSBrowserCell::iconImage(const QModelIndex& index) {
    const QVariant decoration = index.data(Qt::DecorationRole);
    QPixmap icon = decoration.value<QPixmap>();
    // The model may supply a pixmap or an icon. The ratio 1.0 asks for plain pixels, so the size
    // can be compared with kIconSize whatever the screen's scaling.
    if (icon.isNull()) icon = decoration.value<QIcon>().pixmap(kIconSize, 1.0);
    if (icon.isNull() || icon.size() == kIconSize) return icon;
    return icon.scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
