#include "batch/FileBrowser.h"

#include "batch/FSBrowserCell.h"
#include "batch/FileBrowserModel.h"

#include <QListView>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Wide enough for a name of some length next to its icon.
constexpr int kMinimumColumnWidth = 180;

// A column that reports each finished click once the selection has followed it: a click
// beside the rows clears the selection and must be reported too.
//
// QColumnView hands its selection model from column to column as folders open and close,
// so what a click selects in the column it lands on can miss the browser's own selection,
// and folders browsed into earlier stay selected there. After each click the browser's
// selection is made to say what the click meant: a plain click selects its row alone,
// Ctrl+click toggles a row of the same column, Shift+click selects the rows from the one
// last clicked without Shift.
class Column : public QListView {
public:
    Column(QColumnView* browser, std::function<void()> onClick)
        : QListView(browser->viewport()), browser_(browser), onClick_(std::move(onClick)) {}

    QSize sizeHint() const override {
        const QSize hint = QListView::sizeHint();
        return {std::max(hint.width(), kMinimumColumnWidth), hint.height()};
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        const bool left = event->button() == Qt::LeftButton;
        const bool extend = left && (modifiers & Qt::ShiftModifier) && index.isValid() && rangeStart_.isValid() &&
                            rangeStart_.parent() == index.parent();
        if (extend)
            event->accept();
        else
            QListView::mousePressEvent(event);
        if (!left || !index.isValid()) return;
        if (!extend) rangeStart_ = index;

        QItemSelectionModel* selection = browser_->selectionModel();
        const auto rows = QItemSelectionModel::Rows;
        if (extend) {
            const bool forward = rangeStart_.row() <= index.row();
            const QItemSelection range(forward ? QModelIndex(rangeStart_) : index, forward ? index : QModelIndex(rangeStart_));
            selection->select(range, ((modifiers & Qt::ControlModifier) ? QItemSelectionModel::Select
                                                                         : QItemSelectionModel::ClearAndSelect) | rows);
        } else if (modifiers & Qt::ControlModifier) {
            QItemSelection elsewhere;   // rows of other columns
            for (const QModelIndex& selected : selection->selectedIndexes())
                if (selected.parent() != index.parent()) elsewhere.select(selected, selected);
            selection->select(elsewhere, QItemSelectionModel::Deselect | rows);
        } else {
            selection->select(index, QItemSelectionModel::ClearAndSelect | rows);
        }
        if (selection->currentIndex() != index) selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) onClick_();
    }

private:
    QColumnView* browser_;
    std::function<void()> onClick_;
    QPersistentModelIndex rangeStart_;   // the row last clicked without Shift
};

QString joinedPath(const QStringList& names) { return u'/' + names.join(u'/'); }

int columnOf(const QModelIndex& index) {
    int column = 0;
    for (QModelIndex folder = index.parent(); folder.isValid(); folder = folder.parent()) ++column;
    return column;
}

}  // namespace

FileBrowser::FileBrowser(QWidget* parent) : QColumnView(parent), model_(new FileBrowserModel(this)) {
    // Columns copy these when they are made, the first one by setModel().
    setItemDelegate(new FSBrowserCell(this));
    setSelectionMode(ExtendedSelection);
    setModel(model_);
    connect(this, qOverload<const QModelIndex&>(&QAbstractItemView::doubleClicked), this,
            [this] { Q_EMIT doubleClicked(); });
}

QString FileBrowser::path() const {
    const QModelIndex anchor = selectionAnchor();
    return joinedPath(namesDownTo(anchor.isValid() ? anchor : currentIndex().parent()));
}

bool FileBrowser::setPath(const QString& path) {
    if (!path.startsWith(u'/')) return false;
    QModelIndex found;
    bool complete = true;
    for (const QString& name : path.split(u'/', Qt::SkipEmptyParts)) {
        const QModelIndex child = model_->childNamed(found, name);
        if (!child.isValid()) {
            complete = false;
            break;
        }
        found = child;
    }
    if (found.isValid()) {
        selectionModel()->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clear();
        setRootIndex(QModelIndex());  // closes every column but the first
    }
    return complete;
}

QString FileBrowser::pathToColumn(int column) const {
    const QModelIndex anchor = selectionAnchor();
    const QStringList names = namesDownTo(anchor.isValid() ? anchor : currentIndex().parent());
    return joinedPath(names.mid(0, std::max(column, 0)));
}

int FileBrowser::selectedColumn() const {
    const QModelIndex anchor = selectionAnchor();
    return anchor.isValid() ? columnOf(anchor) : -1;
}

QStringList FileBrowser::selectedCellNames() const {
    QStringList names;
    for (const QModelIndex& cell : selectedCells()) names << cell.data().toString();
    return names;
}

int FileBrowser::selectedCellCount() const { return int(selectedCells().size()); }

void FileBrowser::loadColumnZero() {
    model_->reload();
}

QAbstractItemView* FileBrowser::createColumn(const QModelIndex& rootIndex) {
    auto* column = new Column(this, [this] { Q_EMIT clicked(); });
    initializeColumn(column);
    // Every row is as high as the others: the column need not measure, and so describe,
    // each of its rows when it opens.
    column->setUniformItemSizes(true);
    column->setRootIndex(rootIndex);
    return column;
}

void FileBrowser::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A file opens only an empty preview column: the columns stay where they are, so the
    // row clicked stays under the pointer. A folder's new column is brought into view.
    if (!index.isValid() || model_->hasChildren(index)) {
        QColumnView::scrollTo(index, hint);
        return;
    }
    for (QAbstractItemView* column : viewport()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        if (column->rootIndex() == index.parent()) column->scrollTo(index, hint);
    // What QColumnView does when its scrolling ends: show the new column and give the
    // clicked one the focus and the selection. Should a later Qt lack that slot, the
    // columns move as they always did.
    if (!QMetaObject::invokeMethod(this, "_q_changeCurrentColumn")) QColumnView::scrollTo(index, hint);
}

QModelIndex FileBrowser::selectionAnchor() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) return current;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.first();
}

QModelIndexList FileBrowser::selectedCells() const {
    const QModelIndex anchor = selectionAnchor();
    if (!anchor.isValid()) return {};
    QModelIndexList cells = selectionModel()->selectedRows();
    cells.removeIf([&](const QModelIndex& cell) { return cell.parent() != anchor.parent(); });
    std::sort(cells.begin(), cells.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return cells;
}

QStringList FileBrowser::namesDownTo(QModelIndex index) const {
    QStringList names;
    for (; index.isValid(); index = index.parent()) names.prepend(index.data().toString());
    return names;
}
