// The image view's layout inside its scroll view, for fit and full modes.
#include "viewer/AppController.h"

#include <QScrollArea>
#include <cmath>

void AppController::resize_image_field() {
    const QSize frame = image_scroll->size();
    if (is_fit) {
        image_field->setImageScaling(MiImagen::ScaleProportionally);
        image_field->resize(frame);
        image_field->setAutoresizes(true);
    } else {
        // The image as large as the zoom makes it (its natural size unless zoomed).
        const float zoom = image_field->zoom();
        const float iw = imagen ? zoom * float(imagen->size().width()) : 0.0f;
        const float ih = imagen ? zoom * float(imagen->size().height()) : 0.0f;
        image_field->setImageScaling(MiImagen::ScaleNone);
        // Each axis on its own: never smaller than the scroll view nor than the image.
        const int width = float(frame.width()) > iw ? frame.width() : int(std::ceil(iw));
        const int height = float(frame.height()) > ih ? frame.height() : int(std::ceil(ih));
        image_field->resize(width, height);
        image_field->setAutoresizes(false);
    }
    image_field->update();
}

void AppController::fit_full(QObject*) {
    is_fit = !is_fit;
    // Full mode from here is the natural size, whatever the zoom was before.
    image_field->setZoom(1.0f);
    mostrar(0);
}
