#include "platform/ColourProfile.h"

#include "platform/PixelMemory.h"
#include "platform/Trace.h"

#include <lcms2.h>
#include <memory>
#include <type_traits>

namespace {

struct CloseProfile {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<std::remove_pointer_t<cmsHPROFILE>, CloseProfile>;

struct DeleteTransform {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<std::remove_pointer_t<cmsHTRANSFORM>, DeleteTransform>;

Profile opened(const QByteArray& profile) {
    return Profile(cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size())));
}

}  // namespace

bool isRgbProfile(const QByteArray& profile) {
    if (profile.isEmpty()) return false;
    const Profile handle = opened(profile);
    return handle && cmsGetColorSpace(handle.get()) == cmsSigRgbData;
}

Image inSrgb(const Image& image) {
    if (!image.hasColourProfile()) return image;
    ImageMetadata rest = image.metadata();
    const QByteArray profile = std::exchange(rest.iccProfile, {});
    // LittleCMS directly, 8 bits in and out: it folds the whole transform into one table,
    // several times faster than going through libvips' floating-point connection space.
    // Relative colorimetric, as libvips' icc_transform; alpha (or padding) copied as is.
    const Profile source = opened(profile);
    const Profile srgb(cmsCreate_sRGBProfile());
    const Transform transform(source && srgb ? cmsCreateTransform(source.get(), TYPE_RGBA_8, srgb.get(), TYPE_RGBA_8,
                                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA)
                                             : nullptr);
    if (!transform) {
        trace::log(QStringLiteral("Cannot apply the colour profile: LittleCMS cannot use it"));
        return image.withMetadata(std::move(rest));
    }
    const QImage& in = image.pixels();
    QImage out = newPackedImage(in.width(), in.height(), in.format());
    const cmsUInt32Number rowBytes = cmsUInt32Number(in.width()) * 4;
    cmsDoTransformLineStride(transform.get(), in.constBits(), out.bits(), cmsUInt32Number(in.width()),
                             cmsUInt32Number(in.height()), rowBytes, rowBytes, 0, 0);
    return Image(std::move(out), image.size(), std::move(rest));
}
