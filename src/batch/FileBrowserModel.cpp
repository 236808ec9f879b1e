/*
 * Serves the folder tree to the browser's columns and reads it only as far as it is shown: a
 * folder is listed when its rows are first counted, a row's state and icon are fetched when first
 * asked for, and all are then kept. Listed folders are watched, and a change makes relist() edit
 * the rows in place, so the rows that stay keep their indexes and selection. Model indexes and the
 * table of watched paths hold raw pointers to entries, so an entry must be unwatched before it is
 * destroyed.
 */
#include "batch/FileBrowserModel.h"

#include "batch/FSBrowserCell.h"
#include "batch/FSNodeInfo.h"
#include "platform/Paths.h"

#include <QFileSystemWatcher>
#include <QFont>
#include <QPixmap>
#include <QSet>

#include <optional>
#include <vector>

// The answers about a row that cost file system calls, fetched together and kept until
// forgetState().
struct FileBrowserModel::RowState {
    bool directory = false;
    bool link = false;
    bool readable = false;
    QFont font;
};

// Held through unique_ptr, so its address stays the same when the children vector grows or shifts;
// indexes, `parent` and the watch table rely on that. `row` must equal the entry's position in its
// parent's children.
struct FileBrowserModel::Entry {
    QString name;  // empty for the root, "/"
    Entry* parent = nullptr;
    int row = 0;
    bool isListed = false;
    std::vector<std::unique_ptr<Entry>> children;
    std::optional<RowState> state;  // worked out when the row is first shown
    QPixmap icon;                   // likewise, when it is first painted

    // Drops only the cached answers; children and isListed stay, so an open folder is not listed
    // again.
    void forgetState() {
        state.reset();
        icon = QPixmap();
    }
};

namespace {

using Entry = FileBrowserModel::Entry;

// The rows of a folder, as a browser column makes them.
QStringList visibleNames(const QString& folder) {
    // The children point to this local node, so only their names leave the function.
    const FSNodeInfo node(nullptr, folder);
    QStringList names;
    for (const FSNodeInfo& child : node.visibleSubNodes()) names << child.relativePath();
    return names;
}

// Sets the name and parent but leaves `row` at 0: the caller must call renumber() once the entries
// are in place.
std::vector<std::unique_ptr<Entry>> entriesFor(Entry& folder, const QStringList& names) {
    std::vector<std::unique_ptr<Entry>> entries;
    for (const QString& name : names) {
        auto entry = std::make_unique<Entry>();
        entry->name = name;
        entry->parent = &folder;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void renumber(Entry& folder, std::size_t from) {
    for (std::size_t row = from; row < folder.children.size(); ++row) folder.children[row]->row = int(row);
}

// Whether the rows left are in the order of `names`, which holds all of them.
bool keptInOrder(const Entry& folder, const QStringList& names) {
    // Walks the names once, moving on in the rows at each match. Rows a, c against names a, b, c
    // reach 2 of 2; rows c, a reach only 1, so the order has changed. A folder without rows counts
    // as in order.
    std::size_t kept = 0;
    for (const QString& name : names)
        if (kept < folder.children.size() && folder.children[kept]->name == name) ++kept;
    return kept == folder.children.size();
}

}  // namespace

FileBrowserModel::FileBrowserModel(QObject* parent)
    : QAbstractItemModel(parent), root_(std::make_unique<Entry>()), watcher_(new QFileSystemWatcher(this)) {
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileBrowserModel::relist);
}

// Defined here, where Entry is complete, because deleting through unique_ptr needs the full type.
FileBrowserModel::~FileBrowserModel() = default;

QString FileBrowserModel::pathOf(const QModelIndex& index) const { return pathOf(*entryOf(index)); }

QModelIndex FileBrowserModel::childNamed(const QModelIndex& parent, const QString& name) const {
    // Also lists the folder if that has not happened yet, so it must come before the children are
    // read.
    if (rowCount(parent) == 0) return QModelIndex();
    for (const auto& child : entryOf(parent)->children)
        if (child->name == name) return indexOf(*child);
    return QModelIndex();
}

// Starts again with an unlisted root; the views asking for rows afterwards cause the new listing.
// The watch table is emptied before the old root goes, since it points into that tree.
void FileBrowserModel::reload() {
    beginResetModel();
    if (!watched_.isEmpty()) watcher_->removePaths(watched_.keys());
    watched_.clear();
    fileTypeIcons_.clear();
    root_ = std::make_unique<Entry>();
    endResetModel();
}

QModelIndex FileBrowserModel::index(int row, int column, const QModelIndex& parent) const {
    // rowCount() both checks the bound and makes sure the folder is listed before its children are
    // indexed.
    if (column != 0 || row < 0 || row >= rowCount(parent)) return QModelIndex();
    return indexOf(*entryOf(parent)->children[std::size_t(row)]);
}

QModelIndex FileBrowserModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return QModelIndex();
    // Top-level rows have the root entry as parent, which indexOf() turns into the invalid index,
    // as Qt expects.
    return indexOf(*entryOf(child)->parent);
}

int FileBrowserModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0 || !hasChildren(parent)) return 0;
    return int(listed(*entryOf(parent)).children.size());
}

int FileBrowserModel::columnCount(const QModelIndex&) const { return 1; }

// True for every folder, even an empty one, because finding out would mean listing it. The root is
// answered without any query.
bool FileBrowserModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() || stateOf(*entryOf(parent)).directory;
}

QVariant FileBrowserModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    Entry& entry = *entryOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::FontRole:
        return stateOf(entry).font;
    case Qt::DecorationRole:
        return iconOf(entry);
    case PathRole:
        return pathOf(entry);
    default:
        return QVariant();
    }
}

Qt::ItemFlags FileBrowserModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const RowState& state = stateOf(*entryOf(index));
    Qt::ItemFlags flags = Qt::ItemIsSelectable;
    // An unreadable entry is left without the enabled flag, so it is shown greyed.
    if (state.readable) flags |= Qt::ItemIsEnabled;
    if (!state.directory) flags |= Qt::ItemNeverHasChildren;
    return flags;
}

Entry* FileBrowserModel::entryOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Entry*>(index.internalPointer()) : root_.get();
}

// The inverse of entryOf(): the root, the one entry without a parent, maps to the invalid index.
// The row comes from the entry instead of a search, so it is right only after renumber().
QModelIndex FileBrowserModel::indexOf(const Entry& entry) const {
    if (!entry.parent) return QModelIndex();
    return createIndex(entry.row, 0, const_cast<Entry*>(&entry));
}

// Under the root, "home" gives "/home"; one level down, "a" gives "/home/a". The special case
// avoids a double slash.
QString FileBrowserModel::pathOf(const Entry& entry) const {
    if (!entry.parent) return QStringLiteral("/");
    const QString folder = pathOf(*entry.parent);
    return folder == u"/" ? u'/' + entry.name : folder + u'/' + entry.name;
}

const FileBrowserModel::RowState& FileBrowserModel::stateOf(Entry& entry) const {
    if (!entry.state) {
        const FSNodeInfo node(nullptr, pathOf(entry));
        entry.state =
            RowState{node.isDirectory(), node.isLink(), node.isReadable(), FSBrowserCell::stringAttributesForNode(node)};
    }
    return *entry.state;
}

const QPixmap& FileBrowserModel::iconOf(Entry& entry) const {
    if (!entry.icon.isNull()) return entry.icon;
    const FSNodeInfo node(nullptr, pathOf(entry));
    const RowState& state = stateOf(entry);
    if (state.link || state.directory) {
        // A link carries its own arrow; a folder may have its own look (home, a mount).
        entry.icon = node.iconImageOfSize(FSBrowserCell::kIconSize);
    } else {
        // Asking the desktop for each of thousands of files is slow; files of one type look alike.
        QPixmap& typeIcon = fileTypeIcons_[paths::pathExtension(entry.name)];
        // The first plain file of an extension fetches the icon for all later ones. The reference
        // points into the cache, so nothing may be added to the cache while it is in use.
        if (typeIcon.isNull()) typeIcon = node.iconImageOfSize(FSBrowserCell::kIconSize);
        entry.icon = typeIcon;
    }
    return entry.icon;
}

// Fills the folder without insert notifications: this first count is what the views learn of its
// rows, so there is no earlier number to correct. Later changes must go through addRows() and
// dropRows().
FileBrowserModel::Entry& FileBrowserModel::listed(Entry& folder) const {
    if (folder.isListed) return folder;
    const QString path = pathOf(folder);
    folder.children = entriesFor(folder, visibleNames(path));
    renumber(folder, 0);
    folder.isListed = true;
    ++listingCount_;
    watch(folder, path);
    return folder;
}

void FileBrowserModel::watch(Entry& folder, const QString& path) const {
    // An unreadable folder cannot be watched; a change of its mode shows in its parent's.
    if (FSNodeInfo(nullptr, path).isReadable() && watcher_->addPath(path)) watched_.insert(path, &folder);
}

// Goes down through listed folders only; an unlisted one has no children and was never watched.
// The paths are built from the parent pointers, so this must run while the entry is still in the
// tree.
void FileBrowserModel::unwatch(const Entry& entry) {
    if (!entry.isListed) return;
    const QString path = pathOf(entry);
    if (watched_.remove(path)) watcher_->removePath(path);
    for (const auto& child : entry.children) unwatch(*child);
}

void FileBrowserModel::relist(const QString& path) {
    const auto found = watched_.constFind(path);
    // A notice may arrive for a folder already dropped, so the path is looked up rather than taken
    // for granted.
    if (found == watched_.constEnd()) return;
    // The entry is taken out of the table first, because watch() below may insert into it and
    // invalidate the iterator.
    Entry& folder = **found;
    if (!watcher_->directories().contains(path)) watch(folder, path);  // removed and made anew
    const QStringList names = visibleNames(path);
    ++listingCount_;
    dropRowsMissingFrom(folder, names);
    // Rows cannot be moved singly here: if the remaining ones are out of order, all are dropped
    // and added again, at the cost of their selection and their listed subfolders.
    if (!keptInOrder(folder, names)) dropRows(folder, 0, int(folder.children.size()) - 1);
    addRowsMissingFrom(folder, names);

    // What is known of the rows may have changed with the folder (a mode, a link target).
    for (const auto& child : folder.children) child->forgetState();
    // With no rows there is no first and last index to report.
    if (!folder.children.empty())
        Q_EMIT dataChanged(index(0, 0, indexOf(folder)), index(int(folder.children.size()) - 1, 0, indexOf(folder)));
}

void FileBrowserModel::dropRowsMissingFrom(Entry& folder, const QStringList& names) {
    const QSet<QString> wanted(names.cbegin(), names.cend());
    const auto missing = [&](int row) { return !wanted.contains(folder.children[std::size_t(row)]->name); };
    // Run by run from the end, so the rows before keep their numbers.
    for (int last = int(folder.children.size()) - 1; last >= 0; --last) {
        if (!missing(last)) continue;
        // With rows a, b, c, d and only a and d wanted, the run found is 1 to 2 and goes in one
        // call; the loop then continues at row 0.
        int first = last;
        while (first > 0 && missing(first - 1)) --first;
        dropRows(folder, first, last);
        last = first;
    }
}

void FileBrowserModel::addRowsMissingFrom(Entry& folder, const QStringList& names) {
    // The rows kept are in the order of `names`: each run of new names goes before the
    // next kept row.
    std::size_t row = 0;
    // Compares with the row now at `row`, which moves on as rows are passed or added. With rows b,
    // d and names a to e, a goes in at 0, c at 2 and e at 4.
    const auto kept = [&](qsizetype i) { return row < folder.children.size() && folder.children[row]->name == names[i]; };
    for (qsizetype next = 0; next < names.size();) {
        if (kept(next)) {
            ++row;
            ++next;
            continue;
        }
        qsizetype end = next;
        while (end < names.size() && !kept(end)) ++end;
        addRows(folder, int(row), names.mid(next, end - next));
        row += std::size_t(end - next);
        next = end;
    }
}

void FileBrowserModel::dropRows(Entry& folder, int first, int last) {
    // `last` is inclusive, so an empty folder arrives as 0 to -1 and is left alone.
    if (last < first) return;
    beginRemoveRows(indexOf(folder), first, last);
    // Must come before the erase, which destroys the entries and everything below them, while the
    // watch table may still point to them.
    for (int row = first; row <= last; ++row) unwatch(*folder.children[std::size_t(row)]);
    folder.children.erase(folder.children.begin() + first, folder.children.begin() + last + 1);
    renumber(folder, std::size_t(first));
    endRemoveRows();
}

// `names` must not be empty, as the row range announced to the views would then end before it
// starts; the caller passes runs of at least one name.
void FileBrowserModel::addRows(Entry& folder, int row, const QStringList& names) {
    beginInsertRows(indexOf(folder), row, row + int(names.size()) - 1);
    std::vector<std::unique_ptr<Entry>> entries = entriesFor(folder, names);
    folder.children.insert(folder.children.begin() + row, std::make_move_iterator(entries.begin()),
                           std::make_move_iterator(entries.end()));
    // Gives the new entries their rows and shifts those after them. It has to precede
    // endInsertRows(), whose listeners ask for indexes at once.
    renumber(folder, std::size_t(row));
    endInsertRows();
}
