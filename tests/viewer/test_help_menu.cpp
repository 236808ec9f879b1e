// The Help menu: the shortcut list read from the window's menus, the About text, the icon.
#include "viewer/AppIcon.h"
#include "viewer/HelpMenu.h"
#include "viewer/ViewerFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>
#include <vips/vips.h>

// GoogleTest finds this by argument-dependent lookup, so a failed check prints a row as {File |
// Quit | Ctrl+Q} instead of raw bytes. It has to stay in the namespace of ShortcutRow, outside the
// unnamed one below, or the lookup misses it.
inline void PrintTo(const ShortcutRow& row, std::ostream* os) {
    *os << '{' << row.group.toStdString() << " | " << row.command.toStdString() << " | " << row.keys.toStdString()
        << '}';
}

namespace {

// The groups in the order the rows give them, each once when the rows keep groups together.
QStringList groupsInOrder(const QList<ShortcutRow>& rows) {
    QStringList groups;
    // A group is added only when it differs from the one just before, so a group split in two
    // shows up twice: rows in File, View, File give three entries, and the comparison with the
    // menu bar fails.
    for (const ShortcutRow& row : rows)
        if (groups.isEmpty() || groups.last() != row.group) groups << row.group;
    return groups;
}

}  // namespace

class HelpMenu : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        addHelpMenu(*window);
    }
    QMenu* helpMenu() const { return window->findChild<QMenu*>("help"); }
    // Searches by object name, not by the visible text, and gives nullptr when no action has that
    // name.
    QAction* helpCommand(const char* name) const { return helpMenu()->findChild<QAction*>(name); }
};

TEST_F(HelpMenu, IsAddedOnceAtTheEndOfTheMenuBar) {
    // SetUp has already added the menu, so this is a repeated call; it must leave a single Help
    // entry.
    addHelpMenu(*window);
    QStringList titles;
    for (const QAction* entry : window->menuBar()->actions()) titles << entry->text();
    EXPECT_EQ(titles.count("&Help"), 1);
    EXPECT_EQ(titles.last(), "&Help");
    ASSERT_NE(helpCommand("keyboard_shortcuts"), nullptr);
    EXPECT_EQ(helpCommand("keyboard_shortcuts")->shortcut(), QKeySequence(Qt::Key_F1));
    ASSERT_NE(helpCommand("about"), nullptr);
    EXPECT_EQ(helpCommand("about")->text(), "&About Pelmora");
}

TEST_F(HelpMenu, ShortcutsListTheWindowsCommandsMenuByMenu) {
    const QList<ShortcutRow> rows = keyboardShortcuts(*window);
    // A sample of the rows, not the whole list. Open takes its text from the platform's standard
    // key, which differs between desktops; a command with two shortcuts has them joined by a
    // comma.
    const ShortcutRow expected[] = {
        {"File", "Open", QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)},
        {"File", "Save As", "Ctrl+S"},
        {"File", "Quit", "Ctrl+Q"},
        {"View", "Fit to Window / Full Size", "F"},
        {"Image", "Rotate Right", "Ctrl+R"},
        {"Image", "Resize", "Ctrl+E"},
        {"Go", "Previous Image", "Left, Backspace"},
        {"Go", "Next Image", "Right, Space"},
        {"Go", "Ten On", "PgDown"},
        {"Help", "Keyboard Shortcuts", "F1"},
        {"Thumbnails", "Move the Selection", "Left, Right, Up, Down, Home, End, PgUp, PgDown"},
        {"Thumbnails", "Open the Selected Image", "Return, double-click"},
        {"Thumbnails", "Larger Thumbnails", "+, Ctrl+wheel up"},
    };
    for (const ShortcutRow& row : expected) EXPECT_TRUE(rows.contains(row)) << ::testing::PrintToString(row);

    // The expected order comes from the menu bar itself: its titles from left to right, keeping
    // those that own at least one row. A menu without shortcuts therefore must not appear as a
    // group.
    QStringList menusWithShortcuts;
    for (const QAction* entry : window->menuBar()->actions()) {
        const QString title = entry->text().remove('&');
        if (std::any_of(rows.begin(), rows.end(), [&](const ShortcutRow& r) { return r.group == title; }))
            menusWithShortcuts << title;
    }
    // Also fails when rows of one menu are not next to each other, or when the Thumbnails rows,
    // which belong to no menu, do not come last.
    EXPECT_EQ(groupsInOrder(rows), menusWithShortcuts + QStringList{"Thumbnails"});
    for (const ShortcutRow& row : rows) EXPECT_NE(row.command, "About Pelmora");
}

TEST_F(HelpMenu, ShortcutsIncludeCommandsAddedLater) {
    QMenu* tools = window->menuBar()->addMenu("&Tools");
    tools->addAction("&Sharpen...")->setShortcut(QKeySequence("Ctrl+1"));
    // A doubled ampersand is Qt's way to write a literal one, so this must read "Black & White",
    // while "&Sharpen..." loses both its mnemonic mark and its dots.
    tools->addAction("Black && White")->setShortcut(QKeySequence("Ctrl+2"));
    // A command in a submenu is listed under the top-level menu: the group is Tools, not Crop.
    tools->addMenu("&Crop")->addAction("&Square")->setShortcut(QKeySequence("Ctrl+3"));
    tools->addAction("No Shortcut");
    QAction* hidden = tools->addAction("Hidden");
    hidden->setShortcut(QKeySequence("Ctrl+4"));
    // It has a shortcut, so only being invisible can keep it out of the list.
    hidden->setVisible(false);
    // Attached to the window without a menu, which puts it in the group "Other".
    window->addAction("&Full Screen")->setShortcut(QKeySequence("F11"));

    const QList<ShortcutRow> rows = keyboardShortcuts(*window);
    const ShortcutRow expected[] = {
        {"Tools", "Sharpen", "Ctrl+1"},
        {"Tools", "Black & White", "Ctrl+2"},
        {"Tools", "Square", "Ctrl+3"},
        {"Other", "Full Screen", "F11"},
    };
    for (const ShortcutRow& row : expected) EXPECT_TRUE(rows.contains(row)) << ::testing::PrintToString(row);
    for (const ShortcutRow& row : rows) {
        EXPECT_NE(row.command, "No Shortcut");
        EXPECT_NE(row.command, "Hidden");
    }
}

TEST_F(HelpMenu, F1OpensTheShortcutsDialogWithEveryRow) {
    window->activateWindow();
    // Key shortcuts work only in an active window, and activation may arrive later than the
    // request for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    // Looked up straight after the key press, so the command must open the dialog without
    // blocking; a modal event loop would keep keyClick from returning.
    const auto* dialog = window->findChild<QDialog*>("keyboardShortcuts");
    ASSERT_NE(dialog, nullptr);
    const auto* table = dialog->findChild<QTreeWidget*>();
    ASSERT_NE(table, nullptr);

    QList<ShortcutRow> shown;
    // Flattens the tree back into rows: the top level holds the groups, and each child has the
    // command in column 0 and the keys in column 1. Comparing whole lists checks the order as well
    // as the contents.
    for (int g = 0; g < table->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = table->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            shown.append({group->text(0), group->child(i)->text(0), group->child(i)->text(1)});
    }
    EXPECT_EQ(shown, keyboardShortcuts(*window));
}

TEST_F(HelpMenu, AboutNamesTheVersionAndTheLibrariesInUse) {
    const QString text = aboutText();
    // qVersion() and vips_version_string() report the libraries loaded at run time, which may
    // differ from the headers compiled against.
    for (const QString& part : {QString("Pelmora " PELMORA_VERSION), QString("Qt ") + qVersion(),
                                QString("libvips ") + vips_version_string()})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << " not in " << text.toStdString();

    helpCommand("about")->trigger();
    const auto* box = window->findChild<QMessageBox*>("aboutBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), text);
    EXPECT_FALSE(box->iconPixmap().isNull());
}

TEST(AppIcon, HasEveryInstalledSizeWithTransparentCorners) {
    const QIcon icon = pelmoraIcon();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        // Checked apart from the pixels because QIcon can scale a larger pixmap down, which would
        // hide a size that is absent.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }
}
