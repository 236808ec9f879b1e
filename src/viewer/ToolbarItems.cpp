/*
 * Holds the fixed table that ties each toolbar item's identifier to its texts, picture and
 * controller command, and looks items up in it. Separators and spaces are not in the table, so
 * findToolbarItem() gives null for them and isToolbarSpacing() recognises them instead.
 */
#include "viewer/ToolbarItems.h"

#include "viewer/AppController.h"

#include <array>

namespace {

// Saved arrangements refer to items by the first field, so a changed identifier is no longer found
// from an old arrangement. The array size has to follow the number of rows: missing rows would be
// filled with null pointers.
const std::array<ToolbarItemDescription, 10> kItems = {{
    {"Save Image", "Save", "Save Image", "tool_save.png", &AppController::save},
    {"First Image", "First", "First Image", "tool_first.png", &AppController::primera},
    {"Previous Image", "Previous", "Previous Image", "tool_prev.png", &AppController::anterior},
    {"Next Image", "Next", "Next Image", "tool_next.png", &AppController::siguiente},
    {"Last Image", "Last", "Last Image", "tool_last.png", &AppController::ultima},
    {"Rotate Left", "Rotate L", "Rotate Image Left", "tool_ccw.png", &AppController::rotate_l},
    {"Rotate Right", "Rotate R", "Rotate Image Right", "tool_cw.png", &AppController::rotate_r},
    {"Fit/Full Image", "Fit", "Fit/Full Image", "tool_zoom.png", &AppController::fit_full},
    {"Enter/Exit Full Screen", "Fullscreen", "Go Fullscreen", "tool_fullscreen.png", &AppController::go_fullscreen},
    {"Resize Image", "Resize", "Resize Image", "tool_resize.png", &AppController::resize},
}};

}  // namespace

std::span<const ToolbarItemDescription> toolbarItemTable() { return kItems; }

// The result points into the static table, so it stays valid and is not the caller's to delete.
const ToolbarItemDescription* findToolbarItem(const QString& identifier) {
    for (const ToolbarItemDescription& item : kItems)
        if (identifier == QLatin1String(item.identifier)) return &item;
    return nullptr;
}

bool isToolbarSpacing(const QString& identifier) {
    return identifier == kSeparatorItemIdentifier || identifier == kSpaceItemIdentifier;
}
