/*
 * Lays out and paints the cells of a ThumbnailModel and tells the model which rows to make first.
 * ThumbnailDelegate draws a cell from the model's image and state, while size_ sets the cell size
 * through updateGrid(). Scrolling, resizing, a model reset and a size change all start the timer
 * visibleChanged_; when it fires, prioritizeVisible() passes the result of visibleRows() to the
 * model. The grid's keys are claimed in event() before window shortcuts get them, then handled in
 * keyPressEvent(), from where page moves reach moveCursor().
 */
#include "viewer/ThumbnailGrid.h"

#include "viewer/ThumbnailModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Used on both sides of the thumbnail, above it, between it and the name, and below the name.
constexpr int kPadding = 6;

bool isGridKey(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Equal:
    case Qt::Key_Space:
        // Shift and Ctrl are let through because they extend the selection; combinations with Alt
        // or Meta stay available to the window.
        return !(key.modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    default:
        return false;
    }
}

// Draws a cell: the thumbnail centred in a square of the grid's size, the name elided below.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    explicit ThumbnailDelegate(ThumbnailGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    // Has to agree with the grid size set in updateGrid(): a side of 128 gives a width of 140 and
    // a height of 146 plus the text line.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const int side = grid_.thumbnailSize();
        return {side + 2 * kPadding, side + 3 * kPadding + option.fontMetrics.height()};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int side = grid_.thumbnailSize();
        const QRect cell = option.rect;
        const QPalette& palette = option.palette;
        // The pen, font and render hints changed below, also in drawUnreadable(), must not carry
        // over to the next cell, hence the save and the restore at the end.
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) painter->fillRect(cell.adjusted(2, 2, -2, -2), palette.highlight());
        const QRect square(cell.x() + (cell.width() - side) / 2, cell.y() + kPadding, side, side);
        const auto state = ThumbnailModel::State(index.data(ThumbnailModel::StateRole).toInt());
        const QImage thumbnail = index.data(ThumbnailModel::ThumbnailRole).value<QImage>();
        // The image is tested before the state, so a thumbnail made for an earlier size stays
        // visible until its replacement arrives.
        if (!thumbnail.isNull()) {
            QSize shown = thumbnail.size();
            // Only larger images are scaled: 256x192 in a side of 128 becomes 128x96. A smaller
            // one keeps its size and is centred, so 64x64 starts 32 pixels in.
            if (shown.width() > side || shown.height() > side) {
                // Until the thumbnail at the new size comes.
                shown.scale(side, side, Qt::KeepAspectRatio);
                painter->setRenderHint(QPainter::SmoothPixmapTransform);
            }
            const QRect target(square.x() + (side - shown.width()) / 2, square.y() + (side - shown.height()) / 2,
                               shown.width(), shown.height());
            painter->drawImage(target, thumbnail);
        } else if (state == ThumbnailModel::State::Unreadable) {
            drawUnreadable(painter, square, palette);
        } else {
            // The thumbnail is still pending: a plain frame inset by an eighth, so a side of 128
            // leaves 16 free at each edge.
            painter->setPen(QPen(palette.mid().color(), 1));
            painter->drawRect(square.adjusted(side / 8, side / 8, -side / 8, -side / 8));
        }
        const QRect text(cell.x() + kPadding, square.bottom() + kPadding, cell.width() - 2 * kPadding,
                         option.fontMetrics.height());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(option.font);
        // Eliding in the middle keeps the start of the name and its extension readable.
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        painter->restore();
    }

private:
    // A crossed-out frame and the word, so an unreadable file is never taken for one still
    // being made.
    static void drawUnreadable(QPainter* painter, const QRect& square, const QPalette& palette) {
        const QRect frame = square.adjusted(square.width() / 8, square.height() / 8, -square.width() / 8,
                                            -square.height() / 8);
        painter->fillRect(frame, palette.alternateBase());
        painter->setPen(QPen(palette.mid().color(), 2, Qt::DashLine));
        painter->drawRect(frame);
        // Turned on after the frame is drawn, for the sake of the slanting lines.
        painter->setRenderHint(QPainter::Antialiasing);
        painter->drawLine(frame.topLeft(), frame.bottomRight());
        painter->drawLine(frame.topRight(), frame.bottomLeft());
        painter->setPen(palette.text().color());
        painter->drawText(frame, Qt::AlignCenter, QObject::tr("Unreadable"));
    }

    const ThumbnailGrid& grid_;
};

}  // namespace

ThumbnailGrid::ThumbnailGrid(QWidget* parent) : QListView(parent) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSpacing(0);
    // The view does not take ownership of its delegate; the constructor makes it a child of the
    // grid, which deletes it.
    setItemDelegate(new ThumbnailDelegate(*this));
    updateGrid();

    // Each start() begins the 15 ms anew, so a burst of events ends in a single call to
    // prioritizeVisible().
    visibleChanged_.setSingleShot(true);
    visibleChanged_.setInterval(15);
    connect(&visibleChanged_, &QTimer::timeout, this, &ThumbnailGrid::prioritizeVisible);
    // The overload without arguments is chosen explicitly; start(int) would take the scroll
    // position as the interval.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, &visibleChanged_, qOverload<>(&QTimer::start));
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& index) { Q_EMIT openRequested(index.row()); });
}

void ThumbnailGrid::setThumbnailModel(ThumbnailModel* model) {
    model_ = model;
    setModel(model);
    // A reset can put other cells on screen without moving the scroll bar, so it needs its own
    // trigger.
    connect(model, &QAbstractItemModel::modelReset, &visibleChanged_, qOverload<>(&QTimer::start));
}

// The size is clamped before it is compared, so a step beyond either limit ends here without a new
// request. The grid is resized before scrollTo(), which needs the new cell positions, and the
// timer is started explicitly because the scroll value may stay the same.
void ThumbnailGrid::setThumbnailSize(int pixels) {
    pixels = std::clamp(pixels, kMinimumSize, kMaximumSize);
    if (pixels == size_) return;
    size_ = pixels;
    updateGrid();
    if (model_) model_->setThumbnailSize(size_);
    if (currentIndex().isValid()) scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
    visibleChanged_.start();
}

void ThumbnailGrid::updateGrid() {
    const int side = size_ + 2 * kPadding;
    setGridSize(QSize(side, side + kPadding + fontMetrics().height()));
    // Three single steps pass one line of cells: with a side of 128 and a text line of 16, the
    // cell is 162 high and the step 54.
    verticalScrollBar()->setSingleStep(gridSize().height() / 3);
}

void ThumbnailGrid::selectOnly(int row) {
    if (!model_ || row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::PositionAtCenter);
}

int ThumbnailGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

QList<int> ThumbnailGrid::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) rows << index.row();
    // The selection model lists indexes in no promised order, so they are sorted here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::pair<int, int> ThumbnailGrid::visibleRows() const {
    // The last row lies before the first, so a loop over an empty range runs zero times.
    if (!model_ || model_->rowCount() == 0) return {-1, -2};
    // The cells fill the rows of the grid from the top: the first and last on screen are
    // those at the top-left and bottom-right corners (or the last cell, when past it).
    const QSize grid = gridSize();
    const QRect view = viewport()->rect();
    const QModelIndex first = indexAt(QPoint(grid.width() / 2, view.top() + 1));
    const int firstRow = first.isValid() ? first.row() : 0;
    const int perLine = std::max(1, view.width() / std::max(1, grid.width()));
    // Two lines are added for those cut off at the top and bottom. A 700x600 view with cells of
    // 140x162 has 5 cells per line and 3 + 2 lines, so from row 10 the range ends at 34, or at the
    // last row if that comes sooner.
    const int lines = view.height() / std::max(1, grid.height()) + 2;
    const int lastRow = std::min(int(model_->rowCount()) - 1, firstRow - firstRow % perLine + perLine * lines - 1);
    return {firstRow - firstRow % perLine, lastRow};
}

void ThumbnailGrid::prioritizeVisible() {
    const auto [first, last] = visibleRows();
    if (model_ && first >= 0) model_->prioritize(first, last);
}

// The grid's own keys go to the grid, not to the window's shortcuts for the same keys.
bool ThumbnailGrid::event(QEvent* event) {
    // Qt sends ShortcutOverride before it tries the shortcuts; accepting it makes the key arrive
    // as an ordinary press in keyPressEvent().
    if (event->type() == QEvent::ShortcutOverride && isGridKey(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void ThumbnailGrid::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Without a current cell, Enter is consumed and nothing is emitted.
        if (currentRow() >= 0) Q_EMIT openRequested(currentRow());
        return;
    case Qt::Key_Escape: Q_EMIT closeRequested(); return;
    case Qt::Key_Plus:
    case Qt::Key_Equal: setThumbnailSize(size_ + kSizeStep); return;
    case Qt::Key_Minus: setThumbnailSize(size_ - kSizeStep); return;
    // Arrows, Home, End and the page keys go to the base class, which asks moveCursor() for the
    // target and applies Shift and Ctrl to the selection.
    default: QListView::keyPressEvent(event);
    }
}

QList<ShortcutRow> ThumbnailGrid::keyHelp() {
    const auto keys = [](std::initializer_list<int> list) {
        QStringList names;
        for (int key : list) names << QKeySequence(key).toString(QKeySequence::NativeText);
        return names.join(QStringLiteral(", "));
    };
    const QString group = tr("Thumbnails");
    const QString moveKeys = keys({Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home,
                                   Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown});
    return {
        {group, tr("Move the Selection"), moveKeys},
        {group, tr("Extend the Selection"), tr("Shift or Ctrl with those keys")},
        {group, tr("Open the Selected Image"), keys({Qt::Key_Return}) + tr(", double-click")},
        {group, tr("Back to the Image"), keys({Qt::Key_Escape})},
        {group, tr("Larger Thumbnails"), keys({Qt::Key_Plus}) + tr(", Ctrl+wheel up")},
        {group, tr("Smaller Thumbnails"), keys({Qt::Key_Minus}) + tr(", Ctrl+wheel down")},
    };
}

void ThumbnailGrid::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QListView::wheelEvent(event);
        return;
    }
    // A usual wheel notch is 120 units, so a delta of 240 makes two steps and takes a size of 128
    // to 160.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) setThumbnailSize(size_ + notches * kSizeStep);
    event->accept();
}

// A page is the lines of whole cells on screen, at least one; it stops at the first and
// last cell instead of staying put short of them.
QModelIndex ThumbnailGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (!model_ || (action != MovePageUp && action != MovePageDown) || model_->rowCount() == 0)
        return QListView::moveCursor(action, modifiers);
    const QSize grid = gridSize();
    const int perLine = std::max(1, viewport()->width() / std::max(1, grid.width()));
    const int lines = std::max(1, viewport()->height() / std::max(1, grid.height()));
    // Unlike visibleRows(), this counts whole lines only: a 700x600 view with cells of 140x162
    // moves by 5 * 3 = 15. Of 40 cells, row 10 leads to 25 and row 30 stops at 39; without a
    // current cell, counting starts from row 0.
    const int step = (action == MovePageDown ? 1 : -1) * perLine * lines;
    return model_->index(std::clamp(std::max(0, currentRow()) + step, 0, model_->rowCount() - 1));
}

void ThumbnailGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // A new width changes the cells per line, and so the cells on screen, even when the scroll
    // position stays put.
    visibleChanged_.start();
}
