/*
 * Turns four-byte pixels from an image's ICC profile into sRGB. A profile made of three curves and
 * a matrix is boiled down to lookup tables, which are then either left unused, when they would
 * change next to nothing, or run over the pixels in one pass. Other profiles go through a
 * LittleCMS transform, and one that LittleCMS cannot use leaves the pixels alone. Profiles and
 * transforms sit in owning pointers, so early returns release them.
 */
#include "platform/ColourProfile.h"

#include "platform/PixelMemory.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <lcms2.h>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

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

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix product(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

// The cofactors over the determinant; nothing when that is so near zero that the rows are as good
// as dependent and dividing would blow up.
std::optional<Matrix> inverse(const Matrix& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (std::abs(det) < 1e-12) return std::nullopt;
    Matrix r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The cyclic indexes give each cofactor its sign, and taking rows from j and columns
            // from i transposes. For i = 0, j = 1 they are 2, 0, 1, 2: m[2][1] * m[0][2] - m[2][2]
            // * m[0][1], the negated minor.
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// A matrix-shaper profile: its three tone curves and the matrix from linear RGB to XYZ.
struct MatrixShaper {
    std::array<const cmsToneCurve*, 3> curves;
    Matrix toXyz;
};

// The curves returned are still owned by the profile, so the result must not outlive it.
std::optional<MatrixShaper> matrixShaperOf(cmsHPROFILE profile) {
    if (!cmsIsMatrixShaper(profile)) return std::nullopt;
    static const cmsTagSignature kColorants[] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    static const cmsTagSignature kCurves[] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    MatrixShaper shaper;
    for (int c = 0; c < 3; ++c) {
        const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, kColorants[c]));
        shaper.curves[c] = static_cast<const cmsToneCurve*>(cmsReadTag(profile, kCurves[c]));
        if (!xyz || !shaper.curves[c]) return std::nullopt;
        // Each colorant fills a column, so the matrix times linear (r, g, b) adds up the three
        // colorants' XYZ.
        shaper.toXyz[0][c] = xyz->X, shaper.toXyz[1][c] = xyz->Y, shaper.toXyz[2][c] = xyz->Z;
    }
    return shaper;
}

// From a matrix-shaper profile to sRGB, as LittleCMS computes it for these profiles (the
// curves, the two matrices, the inverse curves) but through tables: a few nanoseconds a
// pixel, where LittleCMS's own 8-bit transform of four-byte pixels takes about 45 here.
class MatrixShaperToSrgb {
public:
    static std::optional<MatrixShaperToSrgb> make(cmsHPROFILE source) {
        const Profile srgb(cmsCreate_sRGBProfile());
        const std::optional<MatrixShaper> from = matrixShaperOf(source), to = matrixShaperOf(srgb.get());
        if (!from || !to) return std::nullopt;
        const std::optional<Matrix> fromXyz = inverse(to->toXyz);
        if (!fromXyz) return std::nullopt;
        MatrixShaperToSrgb t;
        // Read right to left: linear source RGB to XYZ, then XYZ to linear sRGB.
        t.matrix_ = product(*fromXyz, from->toXyz);
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v) t.linear_[c][v] = cmsEvalToneCurveFloat(from->curves[c], float(v) / 255.0f);
        // LittleCMS gives its sRGB profile one curve for all three channels, so the red one
        // serves. The reversed curve is a new one, to be freed by hand.
        cmsToneCurve* encode = cmsReverseToneCurve(to->curves[0]);
        if (!encode) return std::nullopt;
        t.encoded_.resize(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i)
            t.encoded_[i] = uchar(std::lround(255.0f * std::clamp(cmsEvalToneCurveFloat(encode, float(i) / kSteps), 0.0f, 1.0f)));
        cmsFreeToneCurve(encode);
        return t;
    }

    // True when the transform moves no 8-bit value by more than one level, the rounding of
    // the transform itself (an sRGB profile, as many cameras embed, whose colorants differ
    // from LittleCMS's own in the last digits): checked on each channel's ramp and greys.
    bool changesNothing() const {
        for (int v = 0; v < 256; ++v)
            for (const std::array<int, 3> rgb : {std::array<int, 3>{v, 0, 0}, {0, v, 0}, {0, 0, v}, {v, v, v}}) {
                const uchar in[4] = {uchar(rgb[0]), uchar(rgb[1]), uchar(rgb[2]), 255};
                uchar out[4];
                apply(in, out, 1);
                for (int c = 0; c < 3; ++c)
                    if (std::abs(in[c] - out[c]) > 1) return false;
            }
        return true;
    }

    // Takes the pixels as one run of four bytes each, with no gap between rows; the fourth byte
    // passes through.
    void apply(const uchar* in, uchar* out, qsizetype pixels) const {
        for (qsizetype i = 0; i < pixels; ++i, in += 4, out += 4) {
            const float r = linear_[0][in[0]], g = linear_[1][in[1]], b = linear_[2][in[2]];
            for (int c = 0; c < 3; ++c) {
                const float v = float(matrix_[c][0]) * r + float(matrix_[c][1]) * g + float(matrix_[c][2]) * b;
                // Out-of-gamut values are clamped first, which also keeps the index in range: 1.0
                // gives 16384.5, cut to 16384, the table's extra last entry; 0.5 gives 8192.
                out[c] = encoded_[size_t(std::clamp(v, 0.0f, 1.0f) * kSteps + 0.5f)];
            }
            out[3] = in[3];
        }
    }

private:
    // sRGB's encoding is steepest near black, with a slope of 12.92: a step of 1/16384 there moves
    // the result by about 0.2 of an 8-bit level, so no level is skipped.
    static constexpr int kSteps = 16384;
    Matrix matrix_{};
    std::array<std::array<float, 256>, 3> linear_{};
    std::vector<uchar> encoded_;
};

}  // namespace

bool isRgbProfile(const QByteArray& profile) {
    if (profile.isEmpty()) return false;
    const Profile handle = opened(profile);
    return handle && cmsGetColorSpace(handle.get()) == cmsSigRgbData;
}

Image inSrgb(const Image& image) {
    if (!image.hasColourProfile()) return image;
    ImageMetadata rest = image.metadata();
    // Taken out here, so whichever way the function returns below, the image no longer carries the
    // profile.
    const QByteArray profile = std::exchange(rest.iccProfile, {});
    const Profile source = opened(profile);
    const QImage& in = image.pixels();
    const std::optional<MatrixShaperToSrgb> fast = source ? MatrixShaperToSrgb::make(source.get()) : std::nullopt;
    if (fast && fast->changesNothing()) return image.withMetadata(std::move(rest));
    QImage out = newPackedImage(in.width(), in.height(), in.format());
    if (fast) {
        // Widened before multiplying: 50000 by 50000 pixels would overflow an int.
        fast->apply(in.constBits(), out.bits(), qsizetype(in.width()) * in.height());
        return Image(std::move(out), image.size(), std::move(rest));
    }
    // Any other profile: LittleCMS, 8 bits in and out, relative colorimetric as libvips'
    // icc_transform; alpha (or padding) copied as is.
    const Profile srgb(cmsCreate_sRGBProfile());
    // Without the copy flag LittleCMS would leave the fourth byte of the output unwritten.
    const Transform transform(source && srgb ? cmsCreateTransform(source.get(), TYPE_RGBA_8, srgb.get(), TYPE_RGBA_8,
                                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA)
                                             : nullptr);
    if (!transform) {
        trace::log(QStringLiteral("Cannot apply the colour profile: LittleCMS cannot use it"));
        return image.withMetadata(std::move(rest));
    }
    // Both images are walked as tightly packed rows; the two zeros are plane strides, which
    // interleaved pixels do not use.
    const cmsUInt32Number rowBytes = cmsUInt32Number(in.width()) * 4;
    cmsDoTransformLineStride(transform.get(), in.constBits(), out.bits(), cmsUInt32Number(in.width()),
                             cmsUInt32Number(in.height()), rowBytes, rowBytes, 0, 0);
    return Image(std::move(out), image.size(), std::move(rest));
}

QString colourProfileName(const QByteArray& profile) {
    const Profile opened_ = opened(profile);
    if (!opened_) return {};
    // Zeroed, so a description that cannot be read comes out as an empty string.
    wchar_t text[256] = {};
    cmsGetProfileInfo(opened_.get(), cmsInfoDescription, "en", "US", text, sizeof text / sizeof text[0]);
    return QString::fromWCharArray(text).trimmed();
}
