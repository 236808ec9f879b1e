#pragma once

#include "platform/ThumbnailCache.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <optional>

class ThumbnailMaker;

// The thumbnails of a folder's images, one row per name in the order given, filled in by a
// ThumbnailMaker as they are made. Each row is the name (display role), its thumbnail
// fitted to the size shown, and whether the file could be read.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ThumbnailRole = Qt::UserRole + 1, StateRole };
    enum class State { Pending, Ready, Unreadable };

    explicit ThumbnailModel(ThumbnailMaker& maker, QObject* parent = nullptr);

    // Shows `names` of `folder`, all pending, and asks for their thumbnails.
    void setFolder(const QString& folder, const QStringList& names);
    // Asks for every thumbnail again, fitted to `pixels`; those shown so far stay until
    // their replacements come.
    void setThumbnailSize(int pixels);
    // Asks again for the thumbnails not yet come at the current size (after the maker's
    // queue was dropped), and for those whose file has changed since it was asked for.
    void requestMissing();
    // Has the rows from `first` to `last` made before the others.
    void prioritize(int first, int last);

    const QString& folder() const { return folder_; }
    const QStringList& names() const { return names_; }
    QString pathAt(int row) const;
    int thumbnailSize() const { return shownAt_; }
    State stateAt(int row) const { return states_.at(row); }
    QImage thumbnailAt(int row) const { return images_.at(row); }
    // Rows whose thumbnail at the current size has come (or that are known unreadable).
    int doneCount() const { return done_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // Every row has its thumbnail at the current size or is known unreadable.
    void allDone();

private:
    void take(const QString& path, int shownAt, const QImage& thumbnail);

    ThumbnailMaker& maker_;
    QString folder_;
    QStringList names_;
    QHash<QString, int> rows_;  // path -> row
    QVector<QImage> images_;
    QVector<State> states_;
    QVector<bool> fresh_;  // the thumbnail at the current size has come
    // Each file as it was when its thumbnail was asked for; nothing when it was no file.
    QVector<std::optional<ThumbnailCache::Source>> sources_;
    int shownAt_ = 128;
    int done_ = 0;
};
