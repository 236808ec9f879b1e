/*
 * Shows a string list it does not own through Qt's model interface and writes cell edits straight
 * back into it. The owner may change that list directly, and views learn of this only through
 * reload().
 */
#include "batch/JobListModel.h"

JobListModel::JobListModel(QStringList& jobs, QObject* parent) : QAbstractListModel(parent), jobs_(jobs) {}

int JobListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(jobs_.size()); }

QVariant JobListModel::data(const QModelIndex& index, int role) const {
    // A view may still hold a row the owner has since removed, so the row is checked against the
    // list's present size.
    if (!index.isValid() || index.row() >= jobs_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) return jobs_.at(index.row());
    return {};
}

bool JobListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= jobs_.size()) return false;
    jobs_[index.row()] = value.toString();
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags JobListModel::flags(const QModelIndex& index) const {
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return tr("Files to process");
    return QAbstractListModel::headerData(section, orientation, role);
}

void JobListModel::reload() {
    // The empty reset makes views drop their indexes and ask for everything again.
    beginResetModel();
    endResetModel();
}
