#pragma once

#include <QColumnView>
#include <QStringList>

class FileBrowserModel;

// The batch window's column browser over the whole file system. The first column always
// lists "/"; selecting a folder opens its contents in the next column. Several entries
// of one column can be selected at once. The selection is the one of the browser's
// selection model, which QColumnView shares with the column of the current entry.
class FileBrowser : public QColumnView {
    Q_OBJECT
public:
    explicit FileBrowser(QWidget* parent = nullptr);

    FileBrowserModel* browserModel() const { return model_; }

    // "/" followed by the names of the selected folders down to the selected entry (the
    // current one when several are). With nothing selected, the folder of the entry
    // last clicked.
    QString path() const;
    // Selects each folder down to `path`, opening their columns, and the last entry.
    // False when the path does not lead to a shown entry; it is then followed as far as
    // it goes.
    bool setPath(const QString& path);
    // "/" followed by the names of the folders selected in the columns before `column`.
    QString pathToColumn(int column) const;
    // The column holding the selected entries; -1 when nothing is selected.
    int selectedColumn() const;
    // The names of the selected entries of the selected column, in the column's order.
    QStringList selectedCellNames() const;
    int selectedCellCount() const;
    // Lists the file system again from "/", closing the other columns.
    void loadColumnZero();

Q_SIGNALS:
    // A click in a column, on a row or beside the rows, once the selection follows it.
    // (These hide the signals of QAbstractItemView that carry the index.)
    void clicked();
    // A double click on a row.
    void doubleClicked();

public:
    // A file's row is scrolled into view within its column, without moving the columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QAbstractItemView* createColumn(const QModelIndex& rootIndex) override;

private:
    // The selected entry that the path leads to: the current one when it is selected.
    QModelIndex selectionAnchor() const;
    QModelIndexList selectedCells() const;
    // The folders from the first column down to `index`, `index` included.
    QStringList namesDownTo(QModelIndex index) const;

    FileBrowserModel* model_ = nullptr;
};
