/*
 * Builds the viewer's window and keeps its menus, toolbar and information panel in step with the
 * controller. The constructor makes the widgets, hands them to the controller as plain pointers,
 * creates the helpers for zoom, input, edits and trash, and then builds the menus, which need
 * several of those helpers. Commands built here are QActions stored by name in actions_; those
 * that call a controller method are also listed in command_actions_. When the controller or the
 * edit session signals a change, updateActions() works out which actions are enabled and then
 * copies that state to the toolbar items.
 */
#include "viewer/MainWindow.h"

#include "batch/BatchWindow.h"
#include "dialogs/ResizeWindow.h"
#include "editing/SaveView.h"
#include "platform/Paths.h"
#include "platform/ThumbnailCache.h"
#include "viewer/AppController.h"
#include "viewer/EditSession.h"
#include "viewer/HelpMenu.h"
#include "viewer/ImageInfoPanel.h"
#include "viewer/ImageScrollView.h"
#include "viewer/ImageTrash.h"
#include "viewer/MiImagen.h"
#include "viewer/StatusBar.h"
#include "viewer/ThumbnailView.h"
#include "viewer/ToolbarItems.h"
#include "viewer/ViewInput.h"
#include "viewer/ViewNotice.h"
#include "viewer/ViewerContent.h"
#include "viewer/ZoomController.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>

namespace {

// Makes one label for the status strip; its text can be selected with the mouse and copied.
QLabel* statusText(QWidget* parent) {
    auto* label = new QLabel(parent);
    // With QLabel's default format, text that looks like markup would be rendered as rich text;
    // plain text shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

// Members are initialised in the order the header declares them, so statusbar_ exists before the
// labels that take it as parent, and resize_window_ before batch_window_, which receives it. Keep
// that order when moving fields.
MainWindow::MainWindow(AppController& controller)
    : controller_(controller),
      image_field_(new MiImagen),
      image_scroll_(new ImageScrollView),
      statusbar_(new StatusBar),
      sb_txt_images_(statusText(statusbar_)),
      sb_txt_resolution_(statusText(statusbar_)),
      sb_txt_edited_(statusText(statusbar_)),
      sb_txt_zoom_(statusText(statusbar_)),
      save_view_(new SaveView(this)),
      resize_window_(new ResizeWindow(this)),
      batch_window_(new BatchWindow(resize_window_, this)) {
    // A child widget appears together with its parent window unless it has been hidden explicitly.
    save_view_->hide();
    setWindowTitle(QStringLiteral("Pelmora"));
    image_scroll_->setImageView(image_field_);

    statusbar_->setFixedHeight(StatusBar::kHeight);
    auto* strip = new QHBoxLayout(statusbar_);
    strip->setContentsMargins(8, 0, 8, 0);
    // The stretch of 1 gives this label the spare width, which pushes the other three to the right
    // end.
    strip->addWidget(sb_txt_images_, 1);
    strip->addWidget(sb_txt_resolution_, 0, Qt::AlignRight);
    strip->addSpacing(12);
    strip->addWidget(sb_txt_edited_, 0, Qt::AlignRight);
    strip->addSpacing(12);
    strip->addWidget(sb_txt_zoom_, 0, Qt::AlignRight);

    setCentralWidget(new ViewerContent(image_scroll_, statusbar_));
    thumbnails_ = new ThumbnailView(
        controller_, image_scroll_,
        ThumbnailCache(ThumbnailCache::defaultRoot(), ThumbnailCache::defaultApplication()), this);
    resize(1024, 720);
    // Fills the controller's pointers before the helpers below are handed the controller.
    connectOutlets();
    zoom_ = new ZoomController(controller_, sb_txt_zoom_, this);
    view_input_ = new ViewInput(controller_, *zoom_, this);
    edits_ = new EditSession(controller_, sb_txt_edited_, this);
    trash_ = new ImageTrash(controller_, this);
    info_panel_ = new ImageInfoPanel(this);
    addDockWidget(Qt::RightDockWidgetArea, info_panel_);
    // The panel starts closed. Its visibilityChanged signal is connected further down, so this
    // call does not reach updateInfoPanel().
    info_panel_->hide();
    notice_ = new ViewNotice(controller_, image_scroll_);
    // Must come after the helpers: it takes the info panel's own action, and its closing
    // updateActions() dereferences trash_ and edits_. It must come before the connections below,
    // because action("customize_toolbar") is null until the menus exist.
    buildMenus();
    addHelpMenu(*this);
    connect(&controller_, &AppController::displayChanged, this, &MainWindow::updateActions);
    connect(&controller_, &AppController::fullscreenChanged, this, &MainWindow::updateActions);
    // A new arrangement brings new items.
    connect(action("customize_toolbar"), &QAction::triggered, this, &MainWindow::updateToolbarItems);
    // Undo and redo depend on the edit session's history, so its signal refreshes them as well as
    // the controller's.
    connect(edits_, &EditSession::changed, this, &MainWindow::updateActions);
    // The panel follows the image shown while it is open.
    connect(&controller_, &AppController::displayChanged, this, &MainWindow::updateInfoPanel);
    // Opening the panel fills it, since changes of image made while it was closed were skipped.
    connect(info_panel_, &QDockWidget::visibilityChanged, this, &MainWindow::updateInfoPanel);
}

MainWindow::~MainWindow() {
    // QWidget's destructor hides the docked panel, whose signal would then reach a window
    // that is no longer one.
    info_panel_->disconnect(this);
}

void MainWindow::showEvent(QShowEvent* event) {
    updateToolbarItems();
    QMainWindow::showEvent(event);
}

// Also runs when the panel is being closed, because visibilityChanged reports both directions; the
// visibility test ends that case at once.
void MainWindow::updateInfoPanel() {
    if (!info_panel_->isVisible()) return;
    // The list can have entries while no image is loaded, and an image can be there without a
    // list. Either way the path passed on is empty, which clears the panel.
    const bool shown = controller_.imagen && controller_.dir_count > 0;
    info_panel_->showFile(shown ? paths::appendingPathComponent(controller_.wdirectory, controller_.archivo) : QString());
}

// An ignored close event leaves the window open, so a refusal from mayLeaveImage() cancels the
// closing.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (controller_.mayLeaveImage())
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

// The context menu of the toolbar (and of the menu bar) offers its customisation.
QMenu* MainWindow::createPopupMenu() {
    // QMainWindow asks for a new menu at each request and whoever calls this owns the result, so
    // the menu must not be kept or shared. The action in it stays the window's.
    auto* menu = new QMenu(this);
    menu->addAction(action("customize_toolbar"));
    return menu;
}

// The controller gets pointers to widgets that this window owns, so they are valid only as long as
// the window lives.
void MainWindow::connectOutlets() {
    controller_.window = this;
    controller_.image_field = image_field_;
    controller_.image_scroll = image_scroll_;
    controller_.statusbar = statusbar_;
    controller_.sb_txt_images = sb_txt_images_;
    controller_.sb_txt_resolution = sb_txt_resolution_;
    controller_.save_view = save_view_;
    controller_.save_format = save_view_->format();
    controller_.save_quality = save_view_->quality();
    controller_.resize_window = resize_window_;
    controller_.batch_window = batch_window_;
    // Reads thumbnails_ at the time of the call, so the batch gets the selection of that moment.
    controller_.batchSelection = [this] { return thumbnails_->selectedPaths(); };
    // QComboBox emits activated only for a choice made by the user, so setting the format from
    // code does not run the command.
    connect(save_view_->format(), &QComboBox::activated, &controller_,
            [this] { controller_.save_format_change(save_view_->format()); });
    connect(save_view_->stepper(), &Stepper::stepped, &controller_,
            [this] { controller_.save_stepper_change(save_view_->stepper()); });
}

// For commands that are controller methods. Passing a method pointer selects this overload, since
// a std::function<void()> cannot be built from one that still needs an object and an argument.
QAction* MainWindow::addCommand(const QString& name, const QString& text, const QList<QKeySequence>& keys,
                                void (AppController::*command)(QObject*)) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    // The action passes itself as the command's sender argument. With the controller as context
    // object, the connection ends when the controller is destroyed.
    connect(action, &QAction::triggered, &controller_,
            [controller = &controller_, action, command] { (controller->*command)(action); });
    actions_.insert(name, action);
    // The order of these entries matters: updateToolbarItems() takes the first one whose command
    // matches.
    command_actions_.append({command, action});
    return action;
}

// For commands handled by the window's helpers. They are not entered in command_actions_, so no
// toolbar item can take its state from them.
QAction* MainWindow::addCommand(const QString& name, const QString& text, const QList<QKeySequence>& keys,
                                std::function<void()> command) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcuts(keys);
    connect(action, &QAction::triggered, this, std::move(command));
    actions_.insert(name, action);
    return action;
}

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(addCommand("open", tr("&Open..."), {QKeySequence::Open}, &AppController::open));
    file->addAction(addCommand("save", tr("&Save As..."), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &AppController::save));
    file->addAction(addCommand("trash", tr("Move to &Trash"), {Qt::Key_Delete}, [this] { trash_->trashCurrent(); }));
    file->addAction(addCommand("batch", tr("&Batch..."), {QKeySequence(Qt::CTRL | Qt::Key_B)}, &AppController::batch));
    file->addSeparator();
    auto* quit = new QAction(tr("&Quit"), this);
    quit->setObjectName("quit");
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Closing the windows, rather than ending the application directly, sends this one through
    // closeEvent(), where the user can still refuse.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    actions_.insert("quit", quit);
    file->addAction(quit);

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(addCommand("undo", tr("&Undo"), {QKeySequence::Undo}, [this] { edits_->undo(); }));
    edit->addAction(addCommand("redo", tr("&Redo"),
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
                               [this] { edits_->redo(); }));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->addAction(addCommand("fit_full", tr("&Fit to Window / Full Size"), {Qt::Key_F}, &AppController::fit_full));
    view->addAction(addThumbnailsCommand());
    view->addAction(addCommand("zoom_in", tr("Zoom &In"), {Qt::Key_Plus, Qt::Key_Equal, QKeySequence::ZoomIn},
                               [this] { zoom_->zoomIn(); }));
    view->addAction(addCommand("zoom_out", tr("Zoom &Out"), {Qt::Key_Minus, QKeySequence::ZoomOut},
                               [this] { zoom_->zoomOut(); }));
    view->addAction(addCommand("actual_size", tr("&Actual Size"), {Qt::Key_1}, [this] { zoom_->actualSize(); }));
    // The dock widget supplies this action and keeps its check mark equal to the panel's
    // visibility, so it is registered by hand instead of through addCommand().
    QAction* info = info_panel_->toggleViewAction();
    info->setObjectName("image_info");
    info->setText(tr("Image &Information"));
    info->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    actions_.insert("image_info", info);
    view->addAction(info);
    view->addSeparator();
    view->addAction(addCommand("show_hide_statusbar", tr("Show/Hide Status &Bar"), {},
                               &AppController::show_hide_statusbar));
    view->addAction(addCommand("show_hide_toolbar", tr("Show/Hide &Toolbar"), {}, &AppController::show_hide_toolbar));
    view->addAction(addCommand("customize_toolbar", tr("&Customize Toolbar..."), {},
                               &AppController::customize_toolbar));
    view->addSeparator();
    // Must be added before "leave_fullscreen", which has the same command. In the other order the
    // toolbar's full-screen item would follow the Escape action and be disabled outside
    // full-screen mode.
    view->addAction(addCommand("go_fullscreen", tr("F&ull Screen"), {Qt::Key_F11}, &AppController::go_fullscreen));
    // Escape only ever leaves the mode; it is enabled while the window is in it.
    view->addAction(addCommand("leave_fullscreen", tr("E&xit Full Screen"), {Qt::Key_Escape},
                               &AppController::go_fullscreen));

    QMenu* image = menuBar()->addMenu(tr("&Image"));
    image->addAction(addCommand("rotate_r", tr("Rotate &Right"), {QKeySequence(Qt::CTRL | Qt::Key_R)},
                                &AppController::rotate_r));
    image->addAction(addCommand("rotate_l", tr("Rotate &Left"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
                                &AppController::rotate_l));
    image->addAction(addCommand("flip_v", tr("&Mirror Left to Right"), {QKeySequence(Qt::CTRL | Qt::Key_H)},
                                &AppController::flip_v));
    image->addAction(addCommand("flip_h", tr("&Upside Down"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H)},
                                &AppController::flip_h));
    image->addAction(addCommand("grayscale", tr("&Grey"), {QKeySequence(Qt::CTRL | Qt::Key_G)},
                                &AppController::grayscale));
    image->addAction(addCommand("resize", tr("Re&size..."), {QKeySequence(Qt::CTRL | Qt::Key_E)},
                                &AppController::resize));

    QMenu* go = menuBar()->addMenu(tr("&Go"));
    go->addAction(addCommand("primera", tr("&First Image"), {Qt::Key_Home}, &AppController::primera));
    go->addAction(addCommand("anterior_10", tr("Ten &Back"), {Qt::Key_PageUp}, &AppController::anterior_10));
    go->addAction(
        addCommand("anterior", tr("&Previous Image"), {Qt::Key_Left, Qt::Key_Backspace}, &AppController::anterior));
    go->addAction(addCommand("siguiente", tr("&Next Image"), {Qt::Key_Right, Qt::Key_Space}, &AppController::siguiente));
    go->addAction(addCommand("siguiente_10", tr("Ten &On"), {Qt::Key_PageDown}, &AppController::siguiente_10));
    go->addAction(addCommand("ultima", tr("&Last Image"), {Qt::Key_End}, &AppController::ultima));
    // Sets the first enabled states, so every name that updateActions() looks up must have been
    // registered by now.
    updateActions();
}

// Enter switches between the image and the folder's thumbnails; in the grid, Enter opens
// the selected image instead (the grid takes the key first).
QAction* MainWindow::addThumbnailsCommand() {
    auto* action = new QAction(tr("&Thumbnails"), this);
    action->setObjectName("show_thumbnails");
    action->setCheckable(true);
    action->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    // The action calls toggle() on triggered, which setChecked() does not emit. The check mark can
    // therefore follow shownChanged without toggling the view again.
    connect(action, &QAction::triggered, thumbnails_, &ThumbnailView::toggle);
    connect(thumbnails_, &ThumbnailView::shownChanged, action, &QAction::setChecked);
    actions_.insert("show_thumbnails", action);
    return action;
}

// Stepping needs a list to step through; editing and saving need an image; Escape acts only
// in full-screen mode.
void MainWindow::updateActions() {
    // A name missing from actions_ yields a null pointer that is dereferenced here, so a renamed
    // command must be renamed in these lookups too.
    actions_.value("leave_fullscreen")->setEnabled(controller_.is_fullscreen);
    const bool hasList = controller_.dir_count > 0;
    for (const char* name : {"primera", "anterior_10", "anterior", "siguiente", "siguiente_10", "ultima"})
        actions_.value(name)->setEnabled(hasList);
    // The list and the image are tested separately: with dir_count at 5 and no image loaded,
    // stepping stays enabled while saving, zooming and trashing are disabled.
    const bool hasImage = controller_.imagen != nullptr;
    for (const char* name : {"save", "rotate_r", "rotate_l", "flip_v", "flip_h", "grayscale", "resize", "zoom_in",
                             "zoom_out", "actual_size"})
        actions_.value(name)->setEnabled(hasImage);
    actions_.value("trash")->setEnabled(trash_->canTrash());
    actions_.value("undo")->setEnabled(edits_->canUndo());
    actions_.value("redo")->setEnabled(edits_->canRedo());
    // Comes last because the toolbar items copy the states set above.
    updateToolbarItems();
}

void MainWindow::updateToolbarItems() {
    // There is no toolbar yet when the constructor first gets here through buildMenus(), so
    // finding none is a normal case.
    const auto* toolbar = findChild<QToolBar*>(kToolbarIdentifier, Qt::FindDirectChildrenOnly);
    if (!toolbar) return;
    for (QAction* item : toolbar->actions()) {
        const ToolbarItemDescription* described = findToolbarItem(item->objectName());
        // Items without a description, such as separators, keep the state they have.
        if (!described) continue;
        // The first menu item of a command is its main one (Escape only leaves full screen).
        const auto match = std::find_if(command_actions_.begin(), command_actions_.end(),
                                        [&](const auto& entry) { return entry.first == described->command; });
        // An item whose command has no menu action is left as it is.
        if (match != command_actions_.end()) item->setEnabled(match->second->isEnabled());
    }
}
