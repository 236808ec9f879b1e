#pragma once

#include "platform/Image.h"
#include "viewer/MiImagen.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMainWindow;
class QScrollArea;
class StatusBar;

// The viewer's controller: the current folder, its list of images and the position in
// it, the current image, and the commands that open, step through and show them.
class AppController : public QObject, public MiImagenDelegate {
    Q_OBJECT
public:
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    // Outlets, connected by the main window before awakeFromNib(); not owned.
    QWidget* batch_window = nullptr;
    MiImagen* image_field = nullptr;
    QScrollArea* image_scroll = nullptr;
    QDialog* resize_window = nullptr;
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

    // Runs the open dialog and returns the chosen paths (empty when cancelled). Replaceable
    // so that tests can answer for the user.
    std::function<QStringList()> runOpenPanel;

Q_SIGNALS:
    // Emitted after every display, so that menus can follow (what can be stepped to, ...).
    void displayChanged();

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

private:
    QStringList defaultOpenPanel();
    void writeTraceFile(const QString& line);
};
