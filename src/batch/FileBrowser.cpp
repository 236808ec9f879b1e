#include "batch/FileBrowser.h"

#include "batch/FSBrowserCell.h"
#include "batch/FileBrowserModel.h"

#include <QListView>
#include <QMouseEvent>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A column that reports each finished click once the selection has followed it: a click
// beside the rows clears the selection and must be reported too.
class Column : public QListView {
public:
    Column(QWidget* parent, std::function<void()> onClick) : QListView(parent), onClick_(std::move(onClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton) onClick_();
    }

private:
    std::function<void()> onClick_;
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
    auto* column = new Column(viewport(), [this] { Q_EMIT clicked(); });
    initializeColumn(column);
    // Every row is as high as the others: the column need not measure, and so describe,
    // each of its rows when it opens.
    column->setUniformItemSizes(true);
    column->setRootIndex(rootIndex);
    return column;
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
