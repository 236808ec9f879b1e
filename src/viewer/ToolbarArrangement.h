#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The user's arrangement of a toolbar (its item identifiers in order), kept in the settings
// under the toolbar's identifier so that it comes back at the next start.
std::optional<QStringList> savedToolbarArrangement(const QString& toolbarIdentifier);
void saveToolbarArrangement(const QString& toolbarIdentifier, const QStringList& identifiers);

// The settings key of a toolbar's arrangement.
QString toolbarArrangementKey(const QString& toolbarIdentifier);
