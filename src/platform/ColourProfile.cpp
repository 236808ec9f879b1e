#include "platform/ColourProfile.h"

#include "platform/Trace.h"
#include "platform/VipsBridge.h"

#include <lcms2.h>

using vips::VImage;

bool isRgbProfile(const QByteArray& profile) {
    if (profile.isEmpty()) return false;
    const cmsHPROFILE handle = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!handle) return false;
    const bool rgb = cmsGetColorSpace(handle) == cmsSigRgbData;
    cmsCloseProfile(handle);
    return rgb;
}

Image inSrgb(const Image& image) {
    if (!image.hasColourProfile()) return image;
    ImageMetadata rest = image.metadata();
    const QByteArray profile = std::exchange(rest.iccProfile, {});
    try {
        VImage in = toVips(image);
        vips_image_set_blob_copy(in.get_image(), VIPS_META_ICC_NAME, profile.constData(), size_t(profile.size()));
        const VImage out = in.icc_transform("srgb", VImage::option()->set("embedded", true));
        return fromVips(out, image.size())->withMetadata(std::move(rest));
    } catch (const vips::VError& error) {
        trace::log(QStringLiteral("Cannot apply the colour profile: %1").arg(vipsErrorMessage(error)));
    }
    return image.withMetadata(std::move(rest));
}
