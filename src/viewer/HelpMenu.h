#pragma once

#include <QList>
#include <QString>

class QMainWindow;

// One line of the Keyboard Shortcuts dialog.
struct ShortcutRow {
    QString group;    // the menu's title without "&"; "Other" for commands outside the menus
    QString command;  // the command's text without "&" and a trailing "..."
    QString keys;     // all its shortcuts in native text, e.g. "Right, Space"
    bool operator==(const ShortcutRow&) const = default;
};

// Adds "Help" at the end of the window's menu bar: Keyboard Shortcuts (F1) and About
// Pelmora. A window that already has the menu is left as it is.
void addHelpMenu(QMainWindow& window);

// The window's commands that have shortcuts, menu by menu in menu-bar order, then those
// outside the menus, then the thumbnail grid's own keys when the window has the grid. Read
// at each call, so commands added at any time are included.
QList<ShortcutRow> keyboardShortcuts(const QMainWindow& window);

// The About box's text: the version, what Pelmora is, and the libraries it runs on with
// their run-time versions.
QString aboutText();
