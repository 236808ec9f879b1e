#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <memory>

class QFileSystemWatcher;

// The folder browser's tree over the whole file system from "/". A folder's rows are its
// visible sub-folders and image files (FSNodeInfo::visibleSubNodes). Each folder is listed
// once, when its rows are first asked for, and again only when it changes on disk (a
// watcher on every folder listed so far) or on reload(). A row's state and icon are
// worked out when it is first shown and kept until its folder changes; plain files of
// one extension share one icon.
class FileBrowserModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The browser path of a row, "/" and the names down to it.
    static constexpr int PathRole = Qt::UserRole;
    struct Entry;  // a row, defined in the .cpp

    explicit FileBrowserModel(QObject* parent = nullptr);
    ~FileBrowserModel() override;

    // "/" for the root (the invalid index), "/" followed by the names down to the row.
    QString pathOf(const QModelIndex& index) const;
    // The row named `name` in the folder of `parent`; invalid when there is none.
    QModelIndex childNamed(const QModelIndex& parent, const QString& name) const;
    // Forgets every listing: folders are listed again when next shown.
    void reload();
    // How many folder listings have been made, for measuring.
    int listingCount() const { return listingCount_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    Entry* entryOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Entry& entry) const;
    QString pathOf(const Entry& entry) const;
    // Lookups are lazy, so const callers fill in what they ask for.
    struct RowState;
    const RowState& stateOf(Entry& entry) const;
    const QPixmap& iconOf(Entry& entry) const;
    // The folder, listed first when it has not been.
    Entry& listed(Entry& folder) const;
    void watch(Entry& folder, const QString& path) const;
    void unwatch(const Entry& entry);
    // Lists a changed folder again and applies the difference as rows removed and
    // inserted, so selections and open columns stay.
    void relist(const QString& folder);
    void dropRowsMissingFrom(Entry& folder, const QStringList& names);
    void addRowsMissingFrom(Entry& folder, const QStringList& names);
    void dropRows(Entry& folder, int first, int last);
    void addRows(Entry& folder, int row, const QStringList& names);

    std::unique_ptr<Entry> root_;
    QFileSystemWatcher* watcher_ = nullptr;
    mutable QHash<QString, Entry*> watched_;       // listed folders by path
    mutable QHash<QString, QPixmap> fileTypeIcons_;  // by extension
    mutable int listingCount_ = 0;
};
