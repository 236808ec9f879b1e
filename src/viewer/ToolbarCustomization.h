#pragma once

#include <QStringList>

// What the toolbar's customisation dialog edits: the items on offer and the arrangement
// being made. Separators and spaces may appear any number of times, other items at most
// once, and only items on offer can be added.
class ToolbarCustomization {
public:
    ToolbarCustomization(QStringList allowed, QStringList defaults, QStringList arrangement);

    const QStringList& allowed() const { return allowed_; }
    const QStringList& arrangement() const { return arrangement_; }

    bool canAdd(const QString& identifier) const;
    // Inserts `identifier` at `position` (at the end when out of range); false when it may
    // not be added.
    bool add(const QString& identifier, qsizetype position = -1);
    // Removes the entry at `index`; false when there is none.
    bool remove(qsizetype index);
    // Moves the entry at `from` to `to`; false when either is out of range.
    bool move(qsizetype from, qsizetype to);
    void useDefaultSet() { arrangement_ = defaults_; }

private:
    bool isIndex(qsizetype index) const { return index >= 0 && index < arrangement_.size(); }

    QStringList allowed_;
    QStringList defaults_;
    QStringList arrangement_;
};
