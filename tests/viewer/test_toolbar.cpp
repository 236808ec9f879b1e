// The toolbar: its settings and items, the commands they send, the pictures, and the
// arrangement the user makes, kept from one start to the next.
#include "dialogs/ResizeWindow.h"
#include "platform/Settings.h"
#include "viewer/ToolIcons.h"
#include "viewer/ToolbarCustomization.h"
#include "viewer/ToolbarCustomizeDialog.h"
#include "viewer/ToolbarItems.h"
#include "viewer/ViewerFixture.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

namespace {

// Follows the toolbar from the items the controller makes for an identifier, through the commands
// they send, to the arrangement a user leaves behind. An arrangement is a list of identifiers in
// screen order: ToolbarCustomization edits it, the dialog puts buttons on that model, the
// controller's runToolbarCustomization hook hands the result back, and the preferences keep it for
// the next start. Since the preferences outlive controller and window, the fixture clears the
// stored list before and after each of its tests. The hooks also let tests answer in place of a
// dialog.
const QString sep = kSeparatorItemIdentifier;
const QString space = kSpaceItemIdentifier;

// Thirteen entries: a separator may come several times, here three, while each command stands
// once.
const QStringList kDefaults = {"Save Image",  sep, "First Image", "Previous Image", "Next Image",
                               "Last Image",  sep, "Rotate Left", "Rotate Right",   "Resize Image",
                               sep, "Fit/Full Image", "Enter/Exit Full Screen"};
// Twelve entries, separator and space once each. The dialog's palette lists them in this order, so
// its rows can be found by index in this list.
const QStringList kAllowed = {"First Image", "Previous Image", space,          "Next Image",
                              "Last Image",  sep,              "Rotate Left",  "Rotate Right",
                              "Fit/Full Image", "Enter/Exit Full Screen", "Resize Image", "Save Image"};

// QSettings cannot be copied; returning the temporary works because C++17 builds it directly in
// the caller. Objects for the same store in one process see each other's changes at once, so a new
// one for each call will do.
QSettings preferences() { return QSettings("Pelmora", "Pelmora"); }

}  // namespace

class Toolbar : public ViewerFixture {
protected:
    void SetUp() override {
        // Cleared ahead of the base set-up, so that nothing made there can pick up an arrangement
        // left by an earlier run.
        forgetArrangement();
        ViewerFixture::SetUp();
    }
    void TearDown() override {
        ViewerFixture::TearDown();
        // Cleared after the base tear-down, so that nothing done there can leave an entry behind.
        forgetArrangement();
    }
    static void forgetArrangement() { preferences().remove(settings::toolbarArrangementKey("My Document Toolbar Identifier")); }

    QToolBar* toolbar() const { return window->findChild<QToolBar*>("My Document Toolbar Identifier"); }
    QStringList arrangement() const {
        QStringList identifiers;
        // The identifier travels as the action's object name, on separators and spaces as well, so
        // the whole arrangement can be read back from the toolbar in screen order.
        for (const QAction* entry : toolbar()->actions()) identifiers << entry->objectName();
        return identifiers;
    }
    // Null when the toolbar holds no such item; callers that use the result directly rely on the
    // item being in the arrangement.
    QAction* item(const QString& identifier) const { return toolbar()->findChild<QAction*>(identifier); }
    // A new controller and window, as at the next start of the program.
    void restart() {
        // The window is built on the controller, so it must go first; the new pair is made in the
        // opposite order.
        window.reset();
        controller.reset();
        controller = std::make_unique<AppController>();
        window = std::make_unique<MainWindow>(*controller);
        controller->awakeFromNib();
        window->show();
    }
};

TEST_F(Toolbar, AllowedAndDefaultItems) {
    EXPECT_EQ(controller->toolbarAllowedItemIdentifiers(), kAllowed);
    EXPECT_EQ(controller->toolbarDefaultItemIdentifiers(), kDefaults);
    // Each allowed identifier is either spacing or has an item, never both and never neither: the
    // negated pointer is true exactly when no item came back.
    for (const QString& identifier : kAllowed)
        EXPECT_EQ(isToolbarSpacing(identifier), !controller->toolbarItemForIdentifier(identifier, false))
            << identifier.toStdString();
}

TEST_F(Toolbar, FreshStartShowsTheDefaultItemsWithIconsAndLabelsSmallAndFlat) {
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_EQ(window->toolBarArea(toolbar()), Qt::TopToolBarArea);
    EXPECT_EQ(arrangement(), kDefaults);
    QStringList reading;
    for (const QAction* entry : toolbar()->actions()) {
        reading << (entry->isSeparator() ? "|" : entry->text());
        // Separators must have no icon and all other entries must have one; a single comparison
        // covers both.
        EXPECT_EQ(entry->icon().isNull(), entry->isSeparator()) << entry->text().toStdString();
    }
    EXPECT_EQ(reading.join(' '), "Save | First Previous Next Last | Rotate L Rotate R Resize | Fit Fullscreen");
    EXPECT_EQ(toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_LE(toolbar()->iconSize().height(), 20);
    EXPECT_FALSE(toolbar()->isMovable());

    // No line under the toolbar: beside the items, its lower rows are all of one shade.
    const QImage shot = toolbar()->grab().toImage();
    // Samples the column 4 pixels in from the right edge and takes the middle row's grey as the
    // reference. The tolerance of 8 out of 255 lets a faint gradient pass.
    const int x = shot.width() - 4, middle = qGray(shot.pixel(x, shot.height() / 2));
    for (int y = shot.height() / 2; y < shot.height(); ++y) EXPECT_NEAR(qGray(shot.pixel(x, y)), middle, 8) << y;
}

TEST_F(Toolbar, ItemsCarryTheirLabelsTooltipsAndPictures) {
    const struct {
        const char* identifier;
        const char* label;
        const char* tooltip;
    } cases[] = {
        {"Save Image", "Save", "Save Image"},
        {"First Image", "First", "First Image"},
        {"Previous Image", "Previous", "Previous Image"},
        {"Next Image", "Next", "Next Image"},
        {"Last Image", "Last", "Last Image"},
        {"Rotate Left", "Rotate L", "Rotate Image Left"},
        {"Rotate Right", "Rotate R", "Rotate Image Right"},
        {"Fit/Full Image", "Fit", "Fit/Full Image"},
        {"Enter/Exit Full Screen", "Fullscreen", "Go Fullscreen"},
        {"Resize Image", "Resize", "Resize Image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        const std::unique_ptr<QAction> made = controller->toolbarItemForIdentifier(c.identifier, true);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->objectName(), c.identifier);
        EXPECT_EQ(made->text(), c.label);
        EXPECT_EQ(made->toolTip(), c.tooltip);
        EXPECT_FALSE(made->icon().isNull());
        // The unique_ptr owns the action. With a parent, it could be deleted from that side while
        // the pointer still held it.
        EXPECT_EQ(made->parent(), nullptr);
        // This is another action than the one just made: the toolbar has its own, and it must
        // carry the same tooltip.
        ASSERT_NE(item(c.identifier), nullptr);
        EXPECT_EQ(item(c.identifier)->toolTip(), c.tooltip);
    }
}

TEST_F(Toolbar, IdentifiersAreComparedExactly) {
    // Near misses in case and a trailing blank must not match, so names are neither trimmed nor
    // folded. Spacing identifiers give null too, so null alone does not mean that an identifier is
    // unknown.
    for (const char* identifier : {"save image", "SAVE IMAGE", "Save Image ", "Rotate left", "Fit/full Image", "",
                                   "Bogus", "NSToolbarSeparatorItem", "NSToolbarSpaceItem", "tool_save.png"})
        EXPECT_EQ(controller->toolbarItemForIdentifier(identifier, true), nullptr) << identifier;
}

TEST_F(Toolbar, EachItemSendsItsCommand) {
    // Five images with the middle one opened give each move a position of its own: from 2, First
    // goes to 0, Previous to 1, Next to 3 and Last to 4.
    for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) png(name);
    bool saveAsked = false;
    // Takes the place of the save panel and only notes that it was asked for, so no dialog waits
    // for an answer.
    controller->runSavePanel = [&](const QString&, const QString&) {
        saveAsked = true;
        return QString();
    };
    // Compares the start of a line, since more may follow it. "Giro 90" does not match a line that
    // begins "Giro -90", so the two directions stay apart.
    const auto traced = [this](const QString& start) {
        const QStringList lines = capture->outLines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
    };
    const struct {
        const char* identifier;
        std::function<bool()> sent;
    } cases[] = {
        {"Save Image", [&] { return saveAsked; }},
        {"First Image", [&] { return controller->dir_pos == 0; }},
        {"Previous Image", [&] { return controller->dir_pos == 1; }},
        {"Next Image", [&] { return controller->dir_pos == 3; }},
        {"Last Image", [&] { return controller->dir_pos == 4; }},
        {"Rotate Left", [&] { return traced("Giro -90"); }},
        {"Rotate Right", [&] { return traced("Giro 90"); }},
        {"Fit/Full Image", [&] { return !controller->is_fit; }},
        {"Enter/Exit Full Screen", [&] { return controller->is_fullscreen; }},
        {"Resize Image", [&] { return traced("ANTES: "); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The cases share one controller. Opening c.png again puts the position back to 2, and
        // clearing the capture keeps an earlier command's trace from passing for this one's.
        controller->openfile(temp.file("c.png"));
        capture->clear();
        // The resize sheet waits for an answer: cancel it.
        if (c.identifier == QLatin1String("Resize Image"))
            QTimer::singleShot(0, controller.get(), [this] { controller->resize_window->reject(); });
        // Runs the command before returning. For the resize sheet that means until the timer
        // queued above has rejected it, so the timer has to be set first.
        item(c.identifier)->trigger();
        EXPECT_TRUE(c.sent());
    }
}

TEST_F(Toolbar, PreviousOnTheFirstImageReloadsItAndFirstDoesNot) {
    controller->openfile(png("a.png", 40, 30, Qt::blue));
    // The file now differs from the image in memory, so the colour shown tells whether a command
    // read it again: blue if not, red if so.
    png("a.png", 40, 30, Qt::red);
    const auto shown = [this] { return controller->imagen->pixels().pixelColor(0, 0); };
    item("First Image")->trigger();
    EXPECT_EQ(shown(), QColor(Qt::blue));
    item("Previous Image")->trigger();
    EXPECT_EQ(shown(), QColor(Qt::red));
}

TEST_F(Toolbar, CustomizedArrangementIsAppliedAndComesBackAtTheNextStart) {
    // Mixes order, leaves most commands out and uses the space twice, so neither sorting nor
    // removal of duplicates would go unnoticed.
    const QStringList chosen = {"Next Image", sep, space, "Save Image", space};
    QStringList offered;
    controller->runToolbarCustomization = [&](const QStringList& current) -> std::optional<QStringList> {
        offered = current;
        return chosen;
    };
    window->action("customize_toolbar")->trigger();
    EXPECT_EQ(offered, kDefaults);
    EXPECT_EQ(arrangement(), chosen);
    // The key is written out instead of taken from settings::toolbarArrangementKey, so changing
    // that function, which would lose the arrangements already stored, fails here.
    EXPECT_EQ(preferences().value("Toolbars/My Document Toolbar Identifier").toStringList(), chosen);

    restart();
    EXPECT_EQ(arrangement(), chosen);
    EXPECT_TRUE(toolbar()->actions().at(1)->isSeparator());
    EXPECT_EQ(item("Save Image")->toolTip(), "Save Image");
}

TEST_F(Toolbar, CancelledCustomizationChangesNothing) {
    // An optional without a value means cancelled. An empty list would be a value, and so an
    // arrangement with no items.
    controller->runToolbarCustomization = [](const QStringList&) { return std::optional<QStringList>(); };
    controller->customize_toolbar();
    EXPECT_EQ(arrangement(), kDefaults);
    // Cancelling must not store the defaults either: the entry stays absent, as on a fresh start.
    EXPECT_FALSE(preferences().contains("Toolbars/My Document Toolbar Identifier"));
}

TEST_F(Toolbar, StoredArrangementKeepsOnlyTheItemsItNames) {
    // Identifiers that match no allowed one exactly are dropped and the rest keep their order:
    // five stored become three shown. A stored empty list gives an empty toolbar, not the default
    // set.
    const struct {
        QStringList stored;
        QStringList shown;
    } cases[] = {
        {{"Next Image", "next image", "Bogus", sep, "Save Image"}, {"Next Image", sep, "Save Image"}},
        {{"Resize Image"}, {"Resize Image"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.join(',').toStdString());
        settings::setToolbarArrangement("My Document Toolbar Identifier", c.stored);
        restart();
        EXPECT_EQ(arrangement(), c.shown);
    }
}

TEST_F(Toolbar, ContextMenuOffersCustomization) {
    // QMainWindow hands the menu over to the caller, hence the unique_ptr.
    const std::unique_ptr<QMenu> menu(window->createPopupMenu());
    ASSERT_NE(menu, nullptr);
    // Looks for the window's own action by pointer, so an entry that only has the same text would
    // not do.
    EXPECT_TRUE(menu->actions().contains(window->action("customize_toolbar")));
}

TEST_F(Toolbar, MenuItemHidesAndShowsTheToolbar) {
    window->action("show_hide_toolbar")->trigger();
    EXPECT_TRUE(toolbar()->isHidden());
    window->action("show_hide_toolbar")->trigger();
    EXPECT_FALSE(toolbar()->isHidden());
}

TEST(ToolIcons, EveryNamedPictureIsDrawnAtAnySizeAndUnknownNamesGiveNone) {
    for (const char* name : {"tool_save.png", "tool_first.png", "tool_prev.png", "tool_next.png", "tool_last.png",
                             "tool_ccw.png", "tool_cw.png", "tool_zoom.png", "tool_fullscreen.png",
                             "tool_resize.png"}) {
        SCOPED_TRACE(name);
        const QIcon icon = toolIcon(name);
        ASSERT_FALSE(icon.isNull());
        for (const qreal ratio : {1.0, 2.0}) {
            // The size is in logical pixels: 16 by 16 at ratio 2 must give an image of 32 by 32,
            // drawn for it.
            const QImage image = icon.pixmap(QSize(16, 16), ratio).toImage();
            EXPECT_EQ(image.size(), QSize(16, 16) * ratio);
            EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // a transparent margin
            // Counts the pixels that are more than half opaque. At 16 by 16 the limit is 256 / 12
            // = 21, so at least 22 are needed; at 32 by 32 it is 85, so at least 86.
            int inked = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) inked += image.pixelColor(x, y).alpha() > 128;
            EXPECT_GT(inked, image.width() * image.height() / 12);
        }
    }
    // Names are matched whole, with case and suffix, and a miss gives a null icon that the caller
    // can test for.
    for (const char* name : {"", "tool_save", "Tool_save.png", "tool_save.PNG", "FSIconImage-Default"})
        EXPECT_TRUE(toolIcon(name).isNull()) << name;
}

TEST(ToolbarCustomizationModel, AddsRemovesMovesAndResets) {
    ToolbarCustomization model(kAllowed, kDefaults, {"Save Image", "Next Image"});
    EXPECT_FALSE(model.add("Save Image"));  // at most once
    EXPECT_FALSE(model.add("Bogus"));
    EXPECT_FALSE(model.add("save image"));
    // From Save, Next: the separator goes in at 1, another at the end, the space at 0, and index
    // 99, past the end, appends First Image.
    EXPECT_TRUE(model.add(sep, 1));
    EXPECT_TRUE(model.add(sep));           // spacing, as often as wanted
    EXPECT_TRUE(model.add(space, 0));
    EXPECT_TRUE(model.add("First Image", 99));
    EXPECT_EQ(model.arrangement(), QStringList({space, "Save Image", sep, "Next Image", sep, "First Image"}));

    // Indexes run from 0 to 5 here. Moving 5 to 0 puts First Image in front; 6 and -1 are out of
    // range and change nothing. Removing 2 then takes Save Image out, which leaves five entries
    // and makes 5 out of range.
    EXPECT_TRUE(model.move(5, 0));
    EXPECT_FALSE(model.move(0, 6));
    EXPECT_FALSE(model.move(-1, 0));
    EXPECT_TRUE(model.remove(2));
    EXPECT_FALSE(model.remove(5));
    EXPECT_EQ(model.arrangement(), QStringList({"First Image", space, sep, "Next Image", sep}));
    // Once removed, a command may be added again.
    EXPECT_TRUE(model.canAdd("Save Image"));

    model.useDefaultSet();
    EXPECT_EQ(model.arrangement(), kDefaults);
    EXPECT_EQ(model.allowed(), kAllowed);
}

TEST(ToolbarCustomizeDialog, ButtonsEditTheArrangement) {
    ToolbarCustomizeDialog dialog(ToolbarCustomization(kAllowed, kDefaults, {"Save Image"}));
    auto* palette = dialog.findChild<QListWidget*>("palette");
    auto* arranged = dialog.findChild<QListWidget*>("arrangement");
    // QPushButton::click does nothing on a disabled button, so one that is wrongly disabled shows
    // up below as an arrangement that did not change.
    const auto click = [&](const char* name) { dialog.findChild<QPushButton*>(name)->click(); };
    ASSERT_EQ(palette->count(), 12);
    EXPECT_EQ(palette->item(2)->text(), "Space");
    EXPECT_EQ(palette->item(0)->text(), "First");

    // Save Image is already arranged, so Add is disabled for it, though the palette still lists
    // it.
    palette->setCurrentRow(int(kAllowed.indexOf("Save Image")));
    EXPECT_FALSE(dialog.findChild<QPushButton*>("add")->isEnabled());
    palette->setCurrentRow(0);
    click("add");
    palette->setCurrentRow(int(kAllowed.indexOf(sep)));
    click("add");
    EXPECT_EQ(dialog.customization().arrangement(), QStringList({"Save Image", "First Image", sep}));
    // The entry just added becomes the current row, and the buttons below act on that row.
    EXPECT_EQ(arranged->currentRow(), 2);

    // The selection moves along with the entry: two clicks take the separator from row 2 to row 0,
    // and Remove then removes that same separator.
    click("up");
    click("up");
    EXPECT_EQ(dialog.customization().arrangement(), QStringList({sep, "Save Image", "First Image"}));
    click("remove");
    EXPECT_EQ(dialog.customization().arrangement(), QStringList({"Save Image", "First Image"}));
    click("defaults");
    EXPECT_EQ(dialog.customization().arrangement(), kDefaults);
    EXPECT_EQ(arranged->count(), 13);
}

TEST_F(Toolbar, ItemsGreyOutExactlyWhenTheirMenuItemsDo) {
    const struct {
        const char* identifier;
        const char* menuItem;
    } pairs[] = {
        {"Save Image", "save"},         {"First Image", "primera"},    {"Previous Image", "anterior"},
        {"Next Image", "siguiente"},    {"Last Image", "ultima"},      {"Rotate Left", "rotate_l"},
        {"Rotate Right", "rotate_r"},   {"Resize Image", "resize"},    {"Fit/Full Image", "fit_full"},
        {"Enter/Exit Full Screen", "go_fullscreen"},
    };
    // Compares each item with its menu action, and then three of them with fixed values, since two
    // that were wrong alike would pass the first check. Fit/Full Image stays enabled without an
    // image.
    const auto check = [&](bool withImage) {
        for (const auto& p : pairs) {
            SCOPED_TRACE(p.identifier);
            EXPECT_EQ(item(p.identifier)->isEnabled(), window->action(p.menuItem)->isEnabled());
        }
        EXPECT_EQ(item("Save Image")->isEnabled(), withImage);
        EXPECT_EQ(item("Next Image")->isEnabled(), withImage);
        EXPECT_TRUE(item("Fit/Full Image")->isEnabled());
    };
    check(false);   // a fresh start, no image
    controller->openfile(png("a.png"));
    // The folder holds one image only, and Next Image is enabled all the same: having an image
    // counts, not having a neighbour.
    check(true);
    // The items of a new arrangement follow as well.
    controller->runToolbarCustomization = [](const QStringList&) { return QStringList{"Next Image", "Save Image"}; };
    // Puts the controller back to having no image by hand before the toolbar is rebuilt. A new
    // QAction starts enabled, so items that did not take over the present state would fail the two
    // checks at the end.
    controller->imagen.reset();
    controller->dir_count = 0;
    controller->mostrar(0);
    window->action("customize_toolbar")->trigger();
    EXPECT_FALSE(item("Next Image")->isEnabled());
    EXPECT_FALSE(item("Save Image")->isEnabled());
}
