#pragma once

#include "platform/Image.h"
#include "viewer/MiImagen.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class BatchWindow;
class Preloader;
class QAction;
class QComboBox;
class ResizeWindow;
class QLabel;
class QLineEdit;
class QMainWindow;
class QScrollArea;
class QToolBar;
class StatusBar;

// The viewer's controller: the current folder, its list of images and the position in
// it, the current image, and the commands that open, step through and show them.
class AppController : public QObject, public MiImagenDelegate {
    Q_OBJECT
public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // Outlets, connected by the main window before awakeFromNib(); not owned.
    BatchWindow* batch_window = nullptr;
    MiImagen* image_field = nullptr;
    QScrollArea* image_scroll = nullptr;
    ResizeWindow* resize_window = nullptr;
    QComboBox* save_format = nullptr;
    QLineEdit* save_quality = nullptr;
    QWidget* save_view = nullptr;
    QLabel* sb_txt_images = nullptr;
    QLabel* sb_txt_resolution = nullptr;
    StatusBar* statusbar = nullptr;
    QMainWindow* window = nullptr;

    // State.
    bool is_fit = false;
    bool is_statusbar_visible = false;
    bool was_statusbar_visible = false;
    bool is_fullscreen = false;
    QString wdirectory;
    QString archivo;
    QStringList dir_list;
    qint32 dir_pos = 0;
    qint32 dir_count = 0;
    ImagePtr imagen;
    QRectF win_size;

    // Decodes the list's neighbours of the image shown ahead of need.
    std::unique_ptr<Preloader> preloader;

    void awakeFromNib();

    // Opening.
    void applicationOpenFiles(const QStringList& paths);
    void openfile(const QString& path);
    void loadPicture(const QString& path) override;
    void primeraImagen(const QString& path);
    void setDirList(const QStringList& listing, const QString& name);

    // Showing.
    void mostrar(qint32 step);
    void resize_image_field();

    // Image transforms (each returns a new image; the source is left alone).
    ImagePtr rotate_image(const ImagePtr& image, bool clockwise);
    ImagePtr flip_image(const ImagePtr& image, bool horizontal);
    ImagePtr rgb2grayscale(const ImagePtr& image);
    ImagePtr resize_image(const ImagePtr& image, float width, float height);

    // The dialogs and messages that wait for the user, replaceable so that tests can answer.
    // The open dialog returns the chosen paths (empty when cancelled). It starts in
    // openPanelFolder(): the folder of the image shown, else the one last opened from.
    std::function<QStringList()> runOpenPanel;
    QString openPanelFolder() const;
    // The save dialog, with the save view in it, started in `folder` with `name` proposed;
    // returns the chosen path, empty when cancelled.
    std::function<QString(const QString& folder, const QString& name)> runSavePanel;
    // Tells the user that something could not be done, and why.
    std::function<void(const QString& title, const QString& text)> tellUser;
    // Files chosen elsewhere in the window (the thumbnails' selection) that the batch
    // window's job list gets when it opens; none when unset.
    std::function<QStringList()> batchSelection;

    // Asked before the image shown is replaced by another read from a file (a step, an
    // open); false keeps the image and stops the command.
    std::function<bool()> mayLeaveImage = [] { return true; };

Q_SIGNALS:
    // Emitted after every display, so that menus can follow (what can be stepped to, ...).
    void displayChanged();
    // An edit replaced `before` with the new current image.
    void imageEdited(const ImagePtr& before);
    // The current image was written to a file.
    void imageSaved();

public Q_SLOTS:
    void open(QObject* sender = nullptr);
    void setImage(QObject* sender = nullptr);
    void primera(QObject* sender = nullptr);
    void anterior_10(QObject* sender = nullptr);
    void anterior(QObject* sender = nullptr);
    void siguiente(QObject* sender = nullptr);
    void siguiente_10(QObject* sender = nullptr);
    void ultima(QObject* sender = nullptr);
    void fit_full(QObject* sender = nullptr);

    // Editing the current image in memory.
    void rotate_l(QObject* sender = nullptr);
    void rotate_r(QObject* sender = nullptr);
    void flip_h(QObject* sender = nullptr);
    void flip_v(QObject* sender = nullptr);
    void grayscale(QObject* sender = nullptr);
    void resize(QObject* sender = nullptr);

    // The batch window, application-modal until it is closed.
    void batch(QObject* sender = nullptr);

    // Saving.
    void save(QObject* sender = nullptr);
    void save_format_change(QObject* sender = nullptr);
    void save_stepper_change(QObject* sender);

private:
    QStringList defaultOpenPanel();
    QString defaultSavePanel(const QString& folder, const QString& name);
    void defaultTellUser(const QString& title, const QString& text);
    // Replaces the current image with `edit` of it and shows the result.
    void applyEdit(const std::function<ImagePtr(const ImagePtr&)>& edit);
    void writeTraceFile(const QString& line);
    // Has the list's neighbours of the entry shown decoded ahead, with display copies for
    // the view as it is now.
    void preloadNeighbours();

    // ---- Bars and full screen: the status strip, the toolbar and the full-screen switch.
public Q_SLOTS:
    void show_hide_statusbar(QObject* sender = nullptr);
    void show_hide_toolbar(QObject* sender = nullptr);
    void go_fullscreen(QObject* sender = nullptr);
    // Lets the user arrange the toolbar; the arrangement chosen is kept for the next start.
    void customize_toolbar(QObject* sender = nullptr);

public:
    // Builds the window's toolbar from the saved arrangement, or the default one.
    void setToolbar();
    QStringList toolbarAllowedItemIdentifiers() const;
    QStringList toolbarDefaultItemIdentifiers() const;
    // A new item for `identifier`, triggering its command with the item as sender; null for
    // an identifier that names no item (separators and spaces are the toolbar's own).
    std::unique_ptr<QAction> toolbarItemForIdentifier(const QString& identifier, bool willBeInserted);

    // The customisation dialog, started with the current arrangement; returns the chosen
    // arrangement, or nothing when cancelled. Replaceable so that tests can answer.
    std::function<std::optional<QStringList>(const QStringList& current)> runToolbarCustomization =
        [this](const QStringList& current) { return defaultToolbarCustomization(current); };

Q_SIGNALS:
    // Emitted after every switch in or out of full-screen mode.
    void fullscreenChanged();

private:
    // The toolbar the window carries, or null.
    QToolBar* windowToolbar() const;
    std::optional<QStringList> defaultToolbarCustomization(const QStringList& current);
};
