#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The job list as the table shows it: one row per entry of the list it is given, whose
// cells the user may edit. The list stays its owner's; call reload() after changing it.
class JobListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit JobListModel(QStringList& jobs, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void reload();

private:
    QStringList& jobs_;
};
