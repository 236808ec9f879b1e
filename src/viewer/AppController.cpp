/*
 * Keeps the open folder's image list, the position in it and the current image in step with the
 * window. The ways in (dialog, dropped or passed path, folder) ask mayLeaveImage, then call
 * primeraImagen(), which lists the folder and decodes the file, and then mostrar(0), which
 * displays what was decoded. The step commands go through mostrar() alone, with a nonzero step
 * that moves the position and fetches the entry from the preloader or from disk. Each display ends
 * by having the new neighbours decoded ahead.
 */
#include "viewer/AppController.h"

#include "platform/FileServices.h"
#include "platform/ImageCodec.h"
#include "platform/ImageFileTypes.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Trace.h"
#include "viewer/Preloader.h"

#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <cstdio>

namespace {

// A relative name, so the file lands in whatever directory the process is running in.
const char* const kTraceFile = "Tal.txt";

QString windowTitleFor(const QString& name) {
    return name.isEmpty() ? QStringLiteral("Pelmora") : QStringLiteral("Pelmora: ") + name;
}

}  // namespace

// The preload limit is read from the settings once, here; a later change to the setting does not
// reach this preloader through the constructor.
AppController::AppController(QObject* parent)
    : QObject(parent), preloader(std::make_unique<Preloader>(settings::preloadLimitBytes())) {
    runOpenPanel = [this] { return defaultOpenPanel(); };
    runSavePanel = [this](const QString& folder, const QString& name) { return defaultSavePanel(folder, name); };
    tellUser = [this](const QString& title, const QString& text) { defaultTellUser(title, text); };
}

// Defined here and not in the header, where Preloader is only declared: unique_ptr needs the
// complete type to delete it.
AppController::~AppController() = default;

// Needs image_field and window connected, as both are used unchecked from here on. Meant to run
// once: a second call would connect the signal twice and add a second toolbar.
void AppController::awakeFromNib() {
    trace::log(QStringLiteral("Inicio"));
    is_fit = true;
    is_statusbar_visible = true;
    is_fullscreen = false;
    image_field->setDelegate(this);
    image_field->setAction([this](QObject* sender) { setImage(sender); });
    // After the window changed size, the neighbours' copies are made again for the new one.
    connect(image_field, &MiImagen::displaySizeSettled, this, &AppController::preloadNeighbours);
    setToolbar();
}

void AppController::applicationOpenFiles(const QStringList& paths) {
    trace::line(QStringLiteral("OPEN1"));
    if (!paths.isEmpty()) openfile(paths.first());
}

// The question whether the image may be left comes after the dialog, so cancelling the dialog asks
// nothing. Several files can be chosen, but only the first is opened; its folder supplies the rest
// of the list.
void AppController::open(QObject*) {
    const QStringList chosen = runOpenPanel();
    if (chosen.isEmpty() || !mayLeaveImage()) return;
    primeraImagen(chosen.first());
    mostrar(0);
}

QStringList AppController::defaultOpenPanel() {
    QStringList patterns;
    for (const QString& type : imageFileTypes()) patterns << QStringLiteral("*.") + type;
    QFileDialog dialog(window, tr("Open Image"), openPanelFolder());
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(tr("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    dialog.setOption(QFileDialog::DontResolveSymlinks, false);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // Remembered as soon as the dialog is accepted, even if the user then decides to keep the
    // current image.
    if (!chosen.isEmpty()) settings::setOpenFolder(paths::deletingLastPathComponent(chosen.first()));
    return chosen;
}

QString AppController::openPanelFolder() const {
    // The folder counts only while an image is loaded; after a failed decode wdirectory is set but
    // the remembered folder is used.
    return imagen && !wdirectory.isEmpty() ? wdirectory : settings::openFolder();
}

void AppController::defaultTellUser(const QString& title, const QString& text) {
    trace::log(title + QStringLiteral(": ") + text);
    // Window-modal and not waited for: the user reads it over the viewer.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, window);
    // open() returns at once, so the box has to free itself when it is closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AppController::openfile(const QString& path) {
    if (!mayLeaveImage()) return;
    primeraImagen(path);
    mostrar(0);
    writeTraceFile(QStringLiteral("Nombre: ") + path + QLatin1Char('\n'));
}

// The trace file holds only the path opened last; failing to write it never stops an open.
void AppController::writeTraceFile(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    if (std::FILE* f = std::fopen(kTraceFile, "w")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
    trace::write(line);
}

void AppController::setImage(QObject*) {
    openfile(paths::pathFromUrl(image_field->url()));
    trace::line(QStringLiteral("Recibido objeto"));
}

// Opens the first image file in a folder, in the order the listing gives. A path that is not a
// folder does nothing, and a folder without image files leaves the current image in place.
void AppController::loadPicture(const QString& path) {
    bool isDirectory = false;
    files::fileExists(path, &isDirectory);
    if (!isDirectory || !mayLeaveImage()) return;
    for (const QString& entry : files::directoryContents(path)) {
        if (isImageFileType(paths::pathExtension(entry))) {
            primeraImagen(paths::appendingPathComponent(path, entry));
            mostrar(0);
            return;
        }
    }
}

// Does not ask mayLeaveImage and does not touch the view: callers ask first and call mostrar(0)
// afterwards.
void AppController::primeraImagen(const QString& path) {
    archivo = paths::lastPathComponent(path);
    wdirectory = paths::deletingLastPathComponent(path);
    setDirList(files::directoryContents(wdirectory), archivo);
    // What was decoded ahead belongs to the previous list. The old image is let go before the new
    // one is decoded, so that this reference does not keep both in memory.
    preloader->clear();
    imagen.reset();
    imagen = decodeImageFile(path);
}

void AppController::setDirList(const QStringList& listing, const QString& name) {
    dir_list = QStringList();
    dir_count = 0;
    for (const QString& entry : listing) {
        if (!isImageFileType(paths::pathExtension(entry))) continue;
        dir_list << entry;
        // Positions count image files only: for a.txt, b.png, c.jpg, where the last two are image
        // types, the name c.jpg gives position 1 of a count of 2.
        if (entry == name) dir_pos = dir_count;
        ++dir_count;
    }
}

// Step 0 redisplays the image in memory without asking or reading anything. With an empty list a
// step replaces nothing, so it does not ask either.
void AppController::mostrar(qint32 step) {
    // A step reads the entry from its file again, also when it stays on the same one.
    if (step != 0 && dir_count > 0 && !mayLeaveImage()) return;
    // Steps wrap like the 32-bit counter they are, instead of overflowing.
    dir_pos = qint32(quint32(dir_pos) + quint32(step));
    // Out-of-range positions stop at the ends: in a list of 5 at position 3, a step of 10 gives 13
    // and then 4, and a step of -10 gives -7 and then 0.
    if (dir_pos < 0)
        dir_pos = 0;
    else if (dir_pos >= dir_count)
        dir_pos = dir_count > 0 ? dir_count - 1 : 0;

    // With an empty list there is no entry to show or reload: the texts name the file
    // opened last (if any) at position 0 of 0, and its image stays on screen.
    const bool hasEntry = dir_count > 0;
    if (hasEntry) archivo = dir_list.at(dir_pos);
    trace::write(QStringLiteral("Name: ") + archivo + QLatin1Char('\n'));
    const QString entryPath = paths::appendingPathComponent(wdirectory, archivo);
    if (sb_txt_images)
        sb_txt_images->setText(QString::asprintf("Image: %4d/%4d\t| Name: ", hasEntry ? dir_pos + 1 : 0, dir_count) +
                               archivo);
    if (window) window->setWindowTitle(windowTitleFor(archivo));
    QImage displayCopy;
    if (step != 0 && hasEntry) {
        imagen.reset();
        // Looked up by full path, which preloadNeighbours() builds the same way from wdirectory
        // and the entry's name.
        if (std::optional<Preloaded> kept = preloader->take(entryPath)) {
            imagen = kept->image;
            displayCopy = kept->displayCopy;
        } else {
            imagen = decodeImageFile(entryPath);
        }
    }
    const float width = imagen ? float(imagen->size().width()) : 0.0f;
    const float height = imagen ? float(imagen->size().height()) : 0.0f;
    if (sb_txt_resolution)
        sb_txt_resolution->setText(QString::asprintf("Resolution: %5.0f x %5.0f\t", double(width), double(height)));
    // displayCopy is null unless the preloader supplied one.
    image_field->setImage(imagen, displayCopy);
    resize_image_field();
    Q_EMIT displayChanged();
    // Last, because the copies are sized for the view as resize_image_field() leaves it.
    preloadNeighbours();
}

void AppController::preloadNeighbours() {
    // Also reached from displaySizeSettled, possibly before a folder has been opened, when the
    // list is empty.
    if (dir_pos < 0 || dir_pos >= dir_count) return;
    QStringList neighbours = neighboursOf(dir_list, dir_pos);
    for (QString& name : neighbours) name = paths::appendingPathComponent(wdirectory, name);
    preloader->preloadAround(paths::appendingPathComponent(wdirectory, dir_list.at(dir_pos)), neighbours,
                             image_field->displayCopySizer());
}

// Already at position 0 the step is 0, so the image in memory is shown again and not reread.
void AppController::primera(QObject*) { mostrar(-dir_pos); }
void AppController::anterior_10(QObject*) { mostrar(-10); }
void AppController::anterior(QObject*) { mostrar(-1); }
void AppController::siguiente(QObject*) { mostrar(1); }
void AppController::siguiente_10(QObject*) { mostrar(10); }
// Aims one past the end and relies on the clamp: at position 2 of 5 the step is 3, giving 5 and
// then 4. At the last entry the step is still 1, so the file is reloaded.
void AppController::ultima(QObject*) { mostrar(dir_count - dir_pos); }
