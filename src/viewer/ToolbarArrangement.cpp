/*
 * Stores each toolbar's item order as a string list in the application's settings, one key per
 * toolbar.
 */
#include "viewer/ToolbarArrangement.h"

#include <QSettings>

namespace {

// QSettings cannot be copied; the returned object is built directly in the caller's place.
QSettings store() { return QSettings(QStringLiteral("Pelmora"), QStringLiteral("Pelmora")); }

}  // namespace

QString toolbarArrangementKey(const QString& toolbarIdentifier) {
    return QStringLiteral("Toolbars/") + toolbarIdentifier;
}

std::optional<QStringList> savedToolbarArrangement(const QString& toolbarIdentifier) {
    const QSettings settings = store();
    const QString key = toolbarArrangementKey(toolbarIdentifier);
    // An empty arrangement is one the user chose, unlike a missing one.
    if (!settings.contains(key)) return std::nullopt;
    return settings.value(key).toStringList();
}

void saveToolbarArrangement(const QString& toolbarIdentifier, const QStringList& identifiers) {
    // This object is temporary, but later QSettings objects in the process see the value at once.
    store().setValue(toolbarArrangementKey(toolbarIdentifier), identifiers);
}
