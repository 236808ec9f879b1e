#pragma once

#include <QHash>
#include <QMainWindow>
#include <functional>

class AppController;
class BatchWindow;
class ImageScrollView;
class MiImagen;
class QAction;
class QLabel;
class ResizeWindow;
class SaveView;
class EditSession;
class ImageInfoPanel;
class ViewNotice;
class ImageTrash;
class StatusBar;
class ThumbnailView;
class ViewInput;
class ZoomController;

// The viewer window: the toolbar along the top, the image view inside its scroll view,
// the status strip along the bottom, and the menus. It connects the controller's outlets
// to its widgets and its commands to the menu items; the controller then gets
// awakeFromNib(), which adds the toolbar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppController& controller);
    ~MainWindow() override;

    // The menu command with this name ("open", "siguiente", ...), or null.
    QAction* action(const QString& name) const { return actions_.value(name); }
    ThumbnailView* thumbnails() const { return thumbnails_; }

    QMenu* createPopupMenu() override;

    ZoomController& zoom() const { return *zoom_; }
    EditSession& edits() const { return *edits_; }
    ImageTrash& trash() const { return *trash_; }
    ImageInfoPanel& infoPanel() const { return *info_panel_; }
    ViewNotice& notice() const { return *notice_; }
    // The label before the zoom's: "Edited" while the image differs from its file.
    QLabel* editedLabel() const { return sb_txt_edited_; }
    ViewInput& viewInput() const { return *view_input_; }
    // The label at the right end of the status strip: "Fit" or the zoom's per cent.
    QLabel* zoomLabel() const { return sb_txt_zoom_; }

protected:
    // Quitting with an edited image asks first.
    void closeEvent(QCloseEvent* event) override;
    // The toolbar is added after the window is built (awakeFromNib), before it is shown.
    void showEvent(QShowEvent* event) override;

private:
    void connectOutlets();
    void buildMenus();
    QAction* addThumbnailsCommand();
    void updateActions();
    void updateInfoPanel();
    // Toolbar items are enabled exactly when the menu items of their commands are.
    void updateToolbarItems();
    QAction* addCommand(const QString& name, const QString& text, const QList<QKeySequence>& keys,
                        void (AppController::*command)(QObject*));
    QAction* addCommand(const QString& name, const QString& text, const QList<QKeySequence>& keys,
                        std::function<void()> command);

    AppController& controller_;
    MiImagen* image_field_;
    ImageScrollView* image_scroll_;
    StatusBar* statusbar_;
    QLabel* sb_txt_images_;
    QLabel* sb_txt_resolution_;
    QLabel* sb_txt_edited_;
    QLabel* sb_txt_zoom_;
    SaveView* save_view_;
    ResizeWindow* resize_window_;
    BatchWindow* batch_window_;
    ThumbnailView* thumbnails_;
    ZoomController* zoom_ = nullptr;
    EditSession* edits_ = nullptr;
    ImageTrash* trash_ = nullptr;
    ImageInfoPanel* info_panel_ = nullptr;
    ViewNotice* notice_ = nullptr;
    ViewInput* view_input_ = nullptr;
    QHash<QString, QAction*> actions_;
    // The menu item of each controller command, so that toolbar items can follow its state.
    QList<std::pair<void (AppController::*)(QObject*), QAction*>> command_actions_;
};
