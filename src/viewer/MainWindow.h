#pragma once

#include <QHash>
#include <QMainWindow>

class AppController;
class BatchWindow;
class ImageScrollView;
class MiImagen;
class QAction;
class QLabel;
class ResizeWindow;
class SaveView;
class StatusBar;
class ThumbnailView;

// The viewer window: the toolbar along the top, the image view inside its scroll view,
// the status strip along the bottom, and the menus. It connects the controller's outlets
// to its widgets and its commands to the menu items; the controller then gets
// awakeFromNib(), which adds the toolbar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppController& controller);

    // The menu command with this name ("open", "siguiente", ...), or null.
    QAction* action(const QString& name) const { return actions_.value(name); }
    ThumbnailView* thumbnails() const { return thumbnails_; }

    QMenu* createPopupMenu() override;

private:
    void connectOutlets();
    void buildMenus();
    QAction* addThumbnailsCommand();
    void updateActions();
    QAction* addCommand(const QString& name, const QString& text, const QList<QKeySequence>& keys,
                        void (AppController::*command)(QObject*));

    AppController& controller_;
    MiImagen* image_field_;
    ImageScrollView* image_scroll_;
    StatusBar* statusbar_;
    QLabel* sb_txt_images_;
    QLabel* sb_txt_resolution_;
    SaveView* save_view_;
    ResizeWindow* resize_window_;
    BatchWindow* batch_window_;
    ThumbnailView* thumbnails_;
    QHash<QString, QAction*> actions_;
};
