// The viewer's image transforms, the ones its edit commands use.
#include "editing/core/Transforms.h"
#include "viewer/AppController.h"

// The transform takes a reference, so a null image is stopped here and comes back as null; the
// wrappers below do the same.
ImagePtr AppController::rotate_image(const ImagePtr& image, bool clockwise) {
    return image ? rotateImage(*image, clockwise) : nullptr;
}

ImagePtr AppController::flip_image(const ImagePtr& image, bool horizontal) {
    return image ? flipImage(*image, horizontal) : nullptr;
}

// The leading :: reaches the free function; without it the name would find this member.
ImagePtr AppController::rgb2grayscale(const ImagePtr& image) { return image ? ::rgb2grayscale(*image) : nullptr; }

ImagePtr AppController::resize_image(const ImagePtr& image, float width, float height) {
    return image ? resizeImage(*image, width, height) : nullptr;
}
