#pragma once

#include <QLatin1String>
#include <QString>
#include <span>

class AppController;
class QObject;

// The identifier of the viewer's toolbar, under which its arrangement is saved.
inline constexpr QLatin1String kToolbarIdentifier("My Document Toolbar Identifier");
// The toolbar's own items, which an arrangement may hold any number of times.
inline constexpr QLatin1String kSeparatorItemIdentifier("NSToolbarSeparatorItem");
inline constexpr QLatin1String kSpaceItemIdentifier("NSToolbarSpaceItem");

// One item the viewer offers for its toolbar: the command it sends and how it looks.
struct ToolbarItemDescription {
    const char* identifier;
    const char* label;    // also its name in the customisation palette
    const char* tooltip;
    const char* image;    // a name known to toolIcon()
    void (AppController::*command)(QObject* sender);
};

// The items, in the order in which identifiers are looked up.
std::span<const ToolbarItemDescription> toolbarItemTable();

// The item whose identifier equals `identifier` exactly, or null.
const ToolbarItemDescription* findToolbarItem(const QString& identifier);

// Whether `identifier` names a separator or a space.
bool isToolbarSpacing(const QString& identifier);
