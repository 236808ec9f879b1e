#include "platform/ImageCodec.h"

#include "platform/ColourProfile.h"
#include "platform/ImageDecoding.h"
#include "platform/VipsBridge.h"
#include "platform/WidthReduction.h"

#include <algorithm>
#include <cmath>

using vips::VImage;
using namespace decoding;

namespace {

// The pixel size of a reduction of `source` to `target`, or nothing when `target` does not
// reduce it: an enlargement, the same size, or no usable size at all (NaN included).
std::optional<QSize> reducedSize(QSizeF target, QSize source) {
    if (!(target.width() > 0 && target.height() > 0 && target.width() <= source.width() &&
          target.height() <= source.height()))
        return std::nullopt;
    const QSize pixels(std::max(1L, std::lround(target.width())), std::max(1L, std::lround(target.height())));
    if (pixels == source) return std::nullopt;
    return pixels;
}

// libvips' thumbnail never decodes the whole image: JPEG shrinks by 2, 4 or 8 inside the
// decoder (leaving at least half the reduction to the resampler, so edges stay clean),
// and the rest is Lanczos 3 on premultiplied alpha, streamed. It turns the image upright,
// and `size` FORCE keeps it to both sides as given.
VImage thumbnail(FileKind kind, const vips::VSource& source, QSize size, VipsFailOn failOn) {
    // libvips 8.14 does not hand the thumbnail's own "fail_on" to a loader reading a
    // source; the loader's option string reaches it. HEIF and AVIF: the first image.
    std::string loaderOptions = std::string("fail_on=") + vips_enum_nick(VIPS_TYPE_FAIL_ON, failOn);
    if (kind == FileKind::Heif || kind == FileKind::Avif) loaderOptions += ",page=0";
    return VImage::thumbnail_source(source, size.width(),
                                    VImage::option()
                                        ->set("height", size.height())
                                        ->set("size", VIPS_SIZE_FORCE)
                                        ->set("option_string", loaderOptions.c_str()));
}

// libvips' thumbnail of a JPEG, step for step, with our horizontal reduction in place of
// libvips' own: the same pixels, the conversion a fifth faster. `stored` is the size before
// any turn, `size` the thumbnail's after it.
VImage jpegThumbnail(const vips::VSource& source, QSize stored, int orientation, QSize size, VipsFailOn failOn) {
    constexpr double kGap = 2.0;  // libvips' resize: the box shrink leaves Lanczos at least 2x
    const QSize target = orientation >= 5 ? size.transposed() : size;
    const auto shrinks = [&](QSize from) {
        return std::pair(std::min(double(from.width()) / target.width(), double(from.width())),
                         std::min(double(from.height()) / target.height(), double(from.height())));
    };
    const auto [wide, high] = shrinks(stored);
    const double common = std::min(wide, high);
    const int loadShrink = common >= 16 ? 8 : common >= 8 ? 4 : common >= 4 ? 2 : 1;
    VImage in = VImage::jpegload_source(source, VImage::option()
                                                    ->set("access", VIPS_ACCESS_SEQUENTIAL)
                                                    ->set("shrink", loadShrink)
                                                    ->set("fail_on", failOn));
    const VipsInterpretation space = in.bands() < 3 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    in = in.colourspace(space);  // a JPEG has no alpha: nothing to premultiply
    const auto [hshrink, vshrink] = shrinks(QSize(in.width(), in.height()));
    const double hscale = std::max(1.0 / hshrink, 1.0 / in.width()), vscale = std::max(1.0 / vshrink, 1.0 / in.height());
    if (vscale < 1.0)
        in = in.reducev(1.0 / vscale, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)->set("gap", kGap));
    if (hscale < 1.0) in = widthreduction::reduceWidth(in, 1.0 / hscale, kGap);
    in = in.colourspace(space);
    return orientation == 1 ? in : computedInMemory(in).autorot();
}

ImagePtr decodeForSize(FileKind kind, int fd, const TargetSizeFor& targetFor) {
    if (kind == FileKind::Bmp) {
        ImagePtr image = decodeBmp(fd);
        targetFor(image->size());
        return image;
    }
    // One source over our own descriptor, so the file checked is the file decoded; each
    // load reads it again from the start.
    const vips::VSource source = vips::VSource::new_from_descriptor(fd);
    QSize stored, upright;
    int orientation = 1;
    {
        const VImage header = openLazily(kind, source, VIPS_FAIL_ON_NONE);
        checkBudget(header.width(), header.height());
        stored = QSize(header.width(), header.height());
        upright = uprightSize(header, orientationOf(header));
        orientation = vips_image_get_orientation(header.get_image());  // 1 to 8, as the thumbnail reads it
    }
    const std::optional<QSize> reduced = reducedSize(targetFor(QSizeF(upright)), upright);
    if (!reduced) return decodeWithVips(kind, source);
    // The first bytes settled the kind, and no two allowed loaders take the same first
    // bytes, so the thumbnail picks the loader whose header was just checked.
    return decodeAllowingDamage([&](VipsFailOn failOn) {
        return finish(kind == FileKind::Jpeg ? jpegThumbnail(source, stored, orientation, *reduced, failOn)
                                             : thumbnail(kind, source, *reduced, failOn));
    });
}

}  // namespace

ImagePtr decodeImageFileForSize(const QString& path, const TargetSizeFor& targetFor) {
    return decodeChecked(path, [&](FileKind kind, int fd) { return decodeForSize(kind, fd, targetFor); });
}

std::optional<IdentifiedImage> decodeThumbnailSilently(const QString& path, QSize box) {
    const auto fitted = [box](QSizeF source) {
        const QSizeF bounded = source.scaled(QSizeF(box), Qt::KeepAspectRatio);
        return bounded.width() < source.width() ? bounded : source;
    };
    IdentifiedImage result;
    ImagePtr image = decodeChecked(
        path, [&](FileKind kind, int fd) { return decodeForSize(kind, fd, fitted); }, Failure::Silent,
        &result.identity);
    if (!image) return std::nullopt;
    // Rounding (and BMP, read whole) can leave it a little over the box.
    QImage pixels = image->pixels();
    if (pixels.width() > box.width() || pixels.height() > box.height())
        pixels = pixels.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.image = std::make_shared<const Image>(inSrgb(Image(pixels, QSizeF(pixels.size()), image->metadata())));
    return result;
}
