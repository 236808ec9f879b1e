/*
 * Edits an ordered list of identifiers in which items other than spacing are added at most once.
 * add() enforces this through canAdd(); remove() and move() add nothing and so check only their
 * indices.
 */
#include "viewer/ToolbarCustomization.h"

#include "viewer/ToolbarItems.h"

ToolbarCustomization::ToolbarCustomization(QStringList allowed, QStringList defaults, QStringList arrangement)
    : allowed_(std::move(allowed)), defaults_(std::move(defaults)), arrangement_(std::move(arrangement)) {}

bool ToolbarCustomization::canAdd(const QString& identifier) const {
    return allowed_.contains(identifier) && (isToolbarSpacing(identifier) || !arrangement_.contains(identifier));
}

bool ToolbarCustomization::add(const QString& identifier, qsizetype position) {
    if (!canAdd(identifier)) return false;
    // A position equal to the size is valid and appends: with three entries, 3, 4 and -1 all
    // insert at the end.
    arrangement_.insert(position >= 0 && position <= arrangement_.size() ? position : arrangement_.size(),
                        identifier);
    return true;
}

bool ToolbarCustomization::remove(qsizetype index) {
    if (!isIndex(index)) return false;
    arrangement_.removeAt(index);
    return true;
}

bool ToolbarCustomization::move(qsizetype from, qsizetype to) {
    if (!isIndex(from) || !isIndex(to)) return false;
    // `to` is the entry's final index: moving 0 to 2 in A B C gives B C A.
    arrangement_.move(from, to);
    return true;
}
