// The edit commands: they change the current image in memory, never the file.
#include "dialogs/ResizeChecker.h"
#include "dialogs/ResizeWindow.h"
#include "platform/ImageCodec.h"
#include "platform/Trace.h"
#include "viewer/AppController.h"

#include <QMainWindow>
#include <cmath>
#include <exception>

// The common path of the edit commands. The edit works from the old image, and imagen is replaced
// only once it has returned, so an exception leaves the current image in place.
void AppController::applyEdit(const std::function<ImagePtr(const ImagePtr&)>& edit) {
    if (!imagen) return;
    // Images never change once made, so holding the old one is holding a copy of it.
    const ImagePtr copy = imagen;
    ImagePtr edited;
    try {
        edited = edit(copy);
    } catch (const std::exception& e) {
        // Out of memory, or the image library gave up: the image stays as it was.
        tellUser(tr("Cannot edit the image"), QString::fromLocal8Bit(e.what()));
        return;
    }
    imagen.reset();
    imagen = std::move(edited);
    // The signal carries the image from before the edit, while imagen already holds the new one.
    // The local copy keeps the old image alive until this function returns.
    Q_EMIT imageEdited(copy);
    mostrar(0);
}

void AppController::rotate_l(QObject*) {
    applyEdit([this](const ImagePtr& image) { return rotate_image(image, false); });
}

void AppController::rotate_r(QObject*) {
    applyEdit([this](const ImagePtr& image) { return rotate_image(image, true); });
}

void AppController::flip_h(QObject*) {
    applyEdit([this](const ImagePtr& image) { return flip_image(image, true); });
}

void AppController::flip_v(QObject*) {
    applyEdit([this](const ImagePtr& image) { return flip_image(image, false); });
}

void AppController::grayscale(QObject*) {
    applyEdit([this](const ImagePtr& image) { return rgb2grayscale(image); });
}

// Asks for a size, checks it and only then runs the edit. The dialog's mode need not be consulted,
// because the checker turns a longest side into a width and a height itself.
void AppController::resize(QObject*) {
    if (!imagen) return;
    const float width = float(imagen->size().width()), height = float(imagen->size().height());
    trace::write(QString::asprintf("ANTES: %f %f\n", double(width), double(height)));

    ResizeChecker* checker = resize_window->delegate();
    checker->setDimensions(width, height);
    // A sheet: modal for the viewer window only.
    resize_window->runOver(window, Qt::WindowModal);
    // Both ok() and cancel() set this value, and closing the window counts as cancel, so it
    // belongs to the run that just ended.
    if (checker->getReturnValue() != 1) return;

    const float w = checker->getWidth(), h = checker->getHeight();
    trace::write(QString::asprintf("W:%f H:%f\n", double(w), double(h)));
    // The finite test is needed besides the comparisons: NaN <= 0 is false, and so is NaN > budget
    // further down, so NaN would pass both.
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0.0f || h <= 0.0f) {
        tellUser(tr("Cannot resize"), tr("The new size %1 x %2 is not a size an image can have: both sides must be "
                                         "more than 0.")
                                          .arg(double(w))
                                          .arg(double(h)));
        return;
    }
    // Multiplied as doubles because the product can exceed an int: 100000 x 100000 is 10 billion.
    // Sides are rounded first, so 1024.4 x 768.5 counts as 1024 x 769, or 787456 pixels.
    const double pixels = std::round(double(w)) * std::round(double(h));
    if (pixels > double(decodePixelBudget())) {
        tellUser(tr("Cannot resize"), tr("The new size %1 x %2 has more pixels than Pelmora handles (%3).")
                                          .arg(double(w))
                                          .arg(double(h))
                                          .arg(decodePixelBudget()));
        return;
    }
    applyEdit([this, w, h](const ImagePtr& image) { return resize_image(image, w, h); });
}
