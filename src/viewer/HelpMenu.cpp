/*
 * Builds the Help menu and its two dialogs. The shortcut list is not stored: keyboardShortcuts
 * walks the menu bar through collect, then the window's other actions, sharing one set of seen
 * actions so that an action stays under the first place it was found. showKeyboardShortcuts turns
 * those rows into a tree with a heading for each run of equal groups. Both dialogs are children of
 * the window that delete themselves when closed.
 */
#include "viewer/HelpMenu.h"

#include "viewer/AppIcon.h"
#include "viewer/ThumbnailGrid.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vips/vips.h>

namespace {

// "&Open..." reads "Open"; "&&" is a literal "&".
QString plainText(const QString& text) {
    // An ampersand is skipped and the character after it copied unexamined, so "Save &As..." gives
    // "Save As" and "A && B" gives "A & B"; a lone ampersand at the very end stays.
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    if (plain.endsWith(QLatin1String("...")))
        plain.chop(3);
    else if (plain.endsWith(QChar(0x2026)))
        plain.chop(1);
    return plain.trimmed();
}

QString keysText(const QAction& action) {
    QStringList keys;
    for (const QKeySequence& key : action.shortcuts())
        keys << key.toString(QKeySequence::NativeText);
    return keys.join(QStringLiteral(", "));
}

// Submenus count as part of their top-level menu; an action in two places is listed once.
void collect(const QString& group, const QList<QAction*>& actions, QList<ShortcutRow>& rows,
             QSet<const QAction*>& seen) {
    for (const QAction* action : actions) {
        // A submenu's own action gives no row; its entries are added at this point under the same
        // group.
        if (const QMenu* submenu = action->menu()) {
            collect(group, submenu->actions(), rows, seen);
            continue;
        }
        if (action->shortcuts().isEmpty() || !action->isVisible() || seen.contains(action)) continue;
        seen.insert(action);
        rows.append({group, plainText(action->text()), keysText(*action)});
    }
}

// Clang is tested first because it defines __GNUC__ too and would otherwise be reported as GCC.
QString compilerText() {
#if defined(__clang__)
    return QStringLiteral("Clang " __clang_version__).trimmed();
#elif defined(__GNUC__)
    return QStringLiteral("GCC " __VERSION__);
#else
    return QObject::tr("an unknown compiler");
#endif
}

void showKeyboardShortcuts(QMainWindow& window) {
    auto* dialog = new QDialog(&window);
    dialog->setObjectName(QStringLiteral("keyboardShortcuts"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QObject::tr("Keyboard Shortcuts"));

    auto* table = new QTreeWidget(dialog);
    table->setHeaderLabels({QObject::tr("Command"), QObject::tr("Keys")});
    table->setSelectionMode(QAbstractItemView::NoSelection);
    QTreeWidgetItem* group = nullptr;
    for (const ShortcutRow& row : keyboardShortcuts(window)) {
        // This relies on rows of one group being adjacent; a group that came back later would get
        // a second heading.
        if (!group || group->text(0) != row.group) {
            group = new QTreeWidgetItem(table, {row.group});
            group->setFirstColumnSpanned(true);
            QFont bold = group->font(0);
            bold.setBold(true);
            group->setFont(0, bold);
        }
        new QTreeWidgetItem(group, {row.command, row.keys});
    }
    table->expandAll();
    table->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog->resize(460, 520);
    // open returns at once, so the dialog has to outlive this function; WA_DeleteOnClose frees it
    // later.
    dialog->open();
}

void showAbout(QMainWindow& window) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QObject::tr("About Pelmora"), aboutText(),
                                QMessageBox::Ok, &window);
    box->setObjectName(QStringLiteral("aboutBox"));
    // The text's line breaks are plain newlines, which rich text would fold into spaces.
    box->setTextFormat(Qt::PlainText);
    box->setIconPixmap(pelmoraIcon().pixmap(64));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace

void addHelpMenu(QMainWindow& window) {
    // The object name given to the menu below is what this check finds on a second call.
    if (window.findChild<QMenu*>(QStringLiteral("help"))) return;
    QMenu* help = window.menuBar()->addMenu(QObject::tr("&Help"));
    help->setObjectName(QStringLiteral("help"));

    QAction* shortcuts = help->addAction(QObject::tr("&Keyboard Shortcuts"));
    shortcuts->setObjectName(QStringLiteral("keyboard_shortcuts"));
    shortcuts->setShortcut(Qt::Key_F1);
    // The window is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(shortcuts, &QAction::triggered, &window, [&window] { showKeyboardShortcuts(window); });

    QAction* about = help->addAction(QObject::tr("&About Pelmora"));
    about->setObjectName(QStringLiteral("about"));
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, &window, [&window] { showAbout(window); });
}

QList<ShortcutRow> keyboardShortcuts(const QMainWindow& window) {
    QList<ShortcutRow> rows;
    QSet<const QAction*> seen;
    for (const QAction* entry : window.menuBar()->actions())
        if (const QMenu* menu = entry->menu()) collect(plainText(menu->title()), menu->actions(), rows, seen);
    // The menus were read first, so an action that is also attached to the window stays under its
    // menu's title. The two lists joined here can overlap; seen drops the repeats.
    collect(QObject::tr("Other"), window.actions() + window.findChildren<QAction*>(Qt::FindDirectChildrenOnly),
            rows, seen);
    // Keys the thumbnail grid handles itself, outside the window's commands.
    if (window.findChild<const ThumbnailGrid*>()) rows += ThumbnailGrid::keyHelp();
    return rows;
}

QString aboutText() {
    // The versions of Qt and libvips are asked for at run time, while Pelmora's own and the
    // compiler's are fixed at build time.
    return QObject::tr("Pelmora %1\n"
                       "An image viewer for Linux with simple editing and a batch converter.\n\n"
                       "Qt %2\n"
                       "libvips %3\n"
                       "Built with %4")
        .arg(QStringLiteral(PELMORA_VERSION), QString::fromLatin1(qVersion()),
             QString::fromLatin1(vips_version_string()), compilerText());
}
