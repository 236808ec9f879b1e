/*
 * Holds a folder's thumbnails in arrays indexed by row and has a ThumbnailMaker fill them.
 * setFolder() and setThumbnailSize() mark rows as not fresh and call requestMissing(); results
 * come back by path to take(), which stores them and notifies the views. done_ must equal the
 * number of true entries in fresh_, since allDone depends on it.
 */
#include "viewer/ThumbnailModel.h"

#include "platform/Paths.h"
#include "platform/ThumbnailMaker.h"

ThumbnailModel::ThumbnailModel(ThumbnailMaker& maker, QObject* parent) : QAbstractListModel(parent), maker_(maker) {
    connect(&maker_, &ThumbnailMaker::made, this, &ThumbnailModel::take);
}

void ThumbnailModel::setFolder(const QString& folder, const QStringList& names) {
    beginResetModel();
    folder_ = folder;
    names_ = names;
    rows_.clear();
    // Results carry a path, not a row, so take() needs this reverse lookup.
    for (int row = 0; row < names_.size(); ++row) rows_.insert(pathAt(row), row);
    images_ = QVector<QImage>(names_.size());
    states_ = QVector<State>(names_.size(), State::Pending);
    fresh_ = QVector<bool>(names_.size(), false);
    sources_ = QVector<std::optional<ThumbnailCache::Source>>(names_.size());
    done_ = 0;
    endResetModel();
    requestMissing();
}

void ThumbnailModel::setThumbnailSize(int pixels) {
    if (pixels == shownAt_) return;
    shownAt_ = pixels;
    // Images and states are kept, so the views go on showing the old thumbnails until the new ones
    // come.
    fresh_.fill(false);
    done_ = 0;
    requestMissing();
}

// The file is looked at before it is asked for, so a change made while its thumbnail is
// being made is still seen as a change the next time.
void ThumbnailModel::requestMissing() {
    QStringList paths;
    for (int row = 0; row < names_.size(); ++row) {
        const QString path = pathAt(row);
        std::optional<ThumbnailCache::Source> now = ThumbnailCache::sourceOf(path);
        // A fresh row is skipped only while its file still matches what was recorded at the last
        // request.
        if (fresh_.at(row) && now == sources_.at(row)) continue;
        if (fresh_.at(row)) {
            fresh_[row] = false;  // the thumbnail shown stays until its replacement comes
            --done_;
        }
        sources_[row] = std::move(now);
        paths << path;
    }
    maker_.request(paths, ThumbnailCache::sizeFor(shownAt_), shownAt_);
}

void ThumbnailModel::prioritize(int first, int last) {
    QStringList paths;
    // Rows outside the list are cut off, so the caller may pass a range that runs past the end.
    for (int row = std::max(0, first); row <= last && row < names_.size(); ++row) paths << pathAt(row);
    maker_.prioritize(paths);
}

QString ThumbnailModel::pathAt(int row) const { return paths::appendingPathComponent(folder_, names_.at(row)); }

int ThumbnailModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(names_.size()); }

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= names_.size()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return names_.at(index.row());
    case ThumbnailRole: return images_.at(index.row());
    case StateRole: return int(states_.at(index.row()));
    default: return {};
    }
}

// Results of an earlier folder or size are dropped.
void ThumbnailModel::take(const QString& path, int shownAt, const QImage& thumbnail) {
    const auto found = rows_.constFind(path);
    if (found == rows_.constEnd() || shownAt != shownAt_) return;
    const int row = *found;
    // A second result for the same row is ignored; counting it would push done_ too high.
    if (fresh_.at(row)) return;
    fresh_[row] = true;
    ++done_;
    images_[row] = thumbnail;
    // An unreadable file counts as done too, so it does not hold back allDone.
    states_[row] = thumbnail.isNull() ? State::Unreadable : State::Ready;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ThumbnailRole, StateRole});
    if (done_ == names_.size()) Q_EMIT allDone();
}
