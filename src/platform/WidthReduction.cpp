#include "platform/WidthReduction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using vips::VImage;

namespace widthreduction {
namespace {

// libvips' reduceh steps its sample position in 1/64 pixel, keeps a mask for each of the 65
// steps, and multiplies 8-bit pixels by the mask in fixed point with 12 fraction bits.
constexpr int kPhases = VIPS_TRANSFORM_SCALE + 1;
constexpr int kMaxPoints = 2000;
constexpr int kLobes = 3;

// The Lanczos 3 mask for a reduction by `shrink` at sub-pixel position `x`, summing to 1:
// libvips' formula, step for step, so the fixed-point taps come out the same.
std::vector<double> lanczosMask(int points, double shrink, double x) {
    std::vector<double> mask(static_cast<size_t>(points));
    const double half = x + points / 2.0 - 1;
    double sum = 0;
    for (int i = 0; i < points; ++i) {
        const double xp = (i - half) / shrink;
        double l = 0.0;
        if (xp == 0.0)
            l = 1.0;
        else if (xp >= -kLobes && xp <= kLobes)
            l = double(kLobes) * std::sin(VIPS_PI * xp) * std::sin(VIPS_PI * xp / double(kLobes)) /
                (VIPS_PI * VIPS_PI * xp * xp);
        mask[size_t(i)] = l;
        sum += l;
    }
    for (double& c : mask) c /= sum;
    return mask;
}

struct Reduction {
    VImage in;  // held as long as the output lives
    Loop loop = Loop::Vector;
    double factor = 1;
    double offset = 0;  // moves the samples inward when rounding the width drops input pixels
    int points = 0;
    int margin = 0;  // libvips reads an input widened on the left by this many copied pixels
    int pairs = 0;   // taps taken two at a time, the odd last one with a zero partner
    std::vector<int> taps;          // kPhases x points
    std::vector<int16_t> tapPairs;  // kPhases x pairs x (c[2k], c[2k+1]) for each of 4 bands
};

struct Sequence {
    VipsRegion* region = nullptr;
    std::vector<int> starts;  // per output pixel: its first tap, in widened input columns
    std::vector<int> phases;  // per output pixel: its mask
    std::vector<uint8_t> row;     // the input row over the taps' span, edges copied outward
    std::vector<int16_t> paired;  // per column q: each band's (pixel q, pixel q + 1)
};

uint8_t fixedToPixel(int sum) {
    return uint8_t(std::clamp((sum + (VIPS_INTERPOLATE_SCALE >> 1)) >> VIPS_INTERPOLATE_SHIFT, 0, 255));
}

void reducePortable(const Reduction& r, const Sequence& seq, int bands, int first, uint8_t* out) {
    for (size_t x = 0; x < seq.starts.size(); ++x) {
        const uint8_t* p = &seq.row[size_t(seq.starts[x] - first) * size_t(bands)];
        const int* c = &r.taps[size_t(seq.phases[x]) * size_t(r.points)];
        for (int b = 0; b < bands; ++b) {
            int sum = 0;
            for (int i = 0; i < r.points; ++i) sum += p[i * bands + b] * c[i];
            out[x * size_t(bands) + size_t(b)] = fixedToPixel(sum);
        }
    }
}

#if defined(__SSE2__)
// Eight bytes from column q hold pixel q and, `Bands` bytes on, pixel q + 1: interleaved and
// widened they are each band's pair, ready for one multiply-add per two taps. The sums are
// rounded, shifted and clipped to bytes four bands at once.
template <int Bands>
void reduceVector(const Reduction& r, Sequence& seq, int first, int columns, uint8_t* out) {
    seq.paired.resize(size_t(columns) * 8);
    const __m128i zero = _mm_setzero_si128();
    for (int q = 0; q < columns; ++q) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(seq.row.data() + q * Bands));
        const __m128i pairs = _mm_unpacklo_epi8(v, _mm_srli_si128(v, Bands));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(seq.paired.data() + 8 * q), _mm_unpacklo_epi8(pairs, zero));
    }
    const __m128i half = _mm_set1_epi32(VIPS_INTERPOLATE_SCALE >> 1);
    for (size_t x = 0; x < seq.starts.size(); ++x) {
        const int16_t* p = &seq.paired[size_t(seq.starts[x] - first) * 8];
        const int16_t* c = &r.tapPairs[size_t(seq.phases[x]) * size_t(r.pairs) * 8];
        __m128i acc = half;
        for (int k = 0; k < r.pairs; ++k)
            acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * k))));
        const __m128i words = _mm_packs_epi32(_mm_srai_epi32(acc, VIPS_INTERPOLATE_SHIFT), zero);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, zero));
        std::memcpy(out + x * Bands, &bytes, Bands);
    }
}

void reduceVector(const Reduction& r, Sequence& seq, int bands, int first, int columns, uint8_t* out) {
    switch (bands) {
        case 1: reduceVector<1>(r, seq, first, columns, out); break;
        case 2: reduceVector<2>(r, seq, first, columns, out); break;
        case 3: reduceVector<3>(r, seq, first, columns, out); break;
        default: reduceVector<4>(r, seq, first, columns, out); break;
    }
}
#endif

void* startSequence(VipsImage* /*out*/, void* in, void* /*reduction*/) {
    auto* seq = new Sequence;
    seq->region = vips_region_new(static_cast<VipsImage*>(in));
    return seq;
}

int stopSequence(void* seq, void* /*in*/, void* /*reduction*/) {
    auto* s = static_cast<Sequence*>(seq);
    g_object_unref(s->region);
    delete s;
    return 0;
}

int generate(VipsRegion* outRegion, void* vseq, void* /*in*/, void* vreduction, gboolean* /*stop*/) {
    Sequence& seq = *static_cast<Sequence*>(vseq);
    const Reduction& r = *static_cast<const Reduction*>(vreduction);
    const VipsRect& area = outRegion->valid;
    const int bands = r.in.bands(), inWidth = r.in.width();

    // The sample positions advance as libvips' do, by adding the factor, so they round alike.
    seq.starts.resize(size_t(area.width));
    seq.phases.resize(size_t(area.width));
    double X = (area.left + 0.5) * r.factor - 0.5 - r.offset;
    for (size_t x = 0; x < size_t(area.width); ++x) {
        seq.starts[x] = int(X);
        const int sx = int(X * VIPS_TRANSFORM_SCALE * 2);
        seq.phases[x] = ((sx & (VIPS_TRANSFORM_SCALE * 2 - 1)) + 1) >> 1;
        X += r.factor;
    }
    // Columns (widened) from the first tap to one past the last: the last pair's partner.
    const int first = seq.starts.front();
    const int columns = seq.starts.back() - first + r.points + 1;
    const int start = first - r.margin;  // the input column of widened column `first`
    const int lo = std::clamp(start, 0, inWidth - 1), hi = std::clamp(start + columns - 1, 0, inWidth - 1);
    VipsRect need{lo, area.top, hi - lo + 1, area.height};
    if (vips_region_prepare(seq.region, &need)) return -1;

    const size_t pixel = size_t(bands);
    const int before = std::clamp(lo - start, 0, columns);
    const int inside = std::clamp(hi + 1 - std::max(start, lo), 0, columns - before);
    seq.row.resize(size_t(columns) * pixel + 8);  // the pairing reads 8 bytes at a time
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* in = VIPS_REGION_ADDR(seq.region, lo, area.top + y);
        uint8_t* row = seq.row.data();
        for (int q = 0; q < before; ++q) std::memcpy(row + size_t(q) * pixel, in, pixel);
        std::memcpy(row + size_t(before) * pixel, in + size_t(std::max(start, lo) - lo) * pixel, size_t(inside) * pixel);
        for (int q = before + inside; q < columns; ++q)
            std::memcpy(row + size_t(q) * pixel, in + size_t(hi - lo) * pixel, pixel);

        uint8_t* out = VIPS_REGION_ADDR(outRegion, area.left, area.top + y);
#if defined(__SSE2__)
        if (r.loop == Loop::Vector) {
            reduceVector(r, seq, bands, first, columns - 1, out);
            continue;
        }
#endif
        reducePortable(r, seq, bands, first, out);
    }
    return 0;
}

vips::VError failure(const char* message) {
    vips_error("reduceWidth", "%s", message);
    return vips::VError();
}

}  // namespace

VImage reduceWidth(VImage in, double factor, double gap, Loop loop) {
    if (!(factor >= 1.0)) throw failure("reduce factor should be >= 1.0");
    if (in.format() != VIPS_FORMAT_UCHAR || in.bands() > 4 || in.coding() != VIPS_CODING_NONE)
        return in.reduceh(factor, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3)->set("gap", gap));

    // Rounded to nearest, as libvips does: round(), not rint().
    const int width = int(VIPS_ROUND_UINT(double(in.width()) / factor));
    if (width <= 0) throw failure("image has shrunk to nothing");
    double extra = width * factor - in.width();  // pixels invented (or, below 0, dropped)
    if (gap > 0.0) {
        if (gap < 1.0) throw failure("reduce gap should be >= 1.0");
        const int whole = std::max(1, int(std::floor(double(in.width()) / width / gap)));
        if (whole > 1) {
            in = in.shrinkh(whole, VImage::option()->set("ceil", true));
            factor /= whole;
            extra /= whole;
        }
    }
    if (factor == 1.0) return in;

    auto reduction = std::make_unique<Reduction>();
    Reduction& r = *reduction;
    r.in = in;
    r.loop = loop;
    r.factor = factor;
    r.offset = (1 + extra) / 2.0 - 1;
    r.points = int(2 * std::rint(kLobes * factor) + 1);
    if (r.points > kMaxPoints) throw failure("reduce factor too large");
    r.margin = int(std::ceil(r.points / 2.0)) - 1;
    r.pairs = (r.points + 1) / 2;
    r.taps.resize(size_t(kPhases) * size_t(r.points));
    r.tapPairs.resize(size_t(kPhases) * size_t(r.pairs) * 8);
    for (int phase = 0; phase < kPhases; ++phase) {
        const std::vector<double> mask = lanczosMask(r.points, factor, double(float(phase) / VIPS_TRANSFORM_SCALE));
        int* taps = &r.taps[size_t(phase) * size_t(r.points)];
        for (int i = 0; i < r.points; ++i) taps[i] = int(mask[size_t(i)] * VIPS_INTERPOLATE_SCALE);
        for (int k = 0; k < r.pairs; ++k) {
            const int16_t even = int16_t(taps[2 * k]);
            const int16_t odd = 2 * k + 1 < r.points ? int16_t(taps[2 * k + 1]) : int16_t(0);
            for (int band = 0; band < 4; ++band) {
                r.tapPairs[(size_t(phase) * size_t(r.pairs) + size_t(k)) * 8 + size_t(band) * 2] = even;
                r.tapPairs[(size_t(phase) * size_t(r.pairs) + size_t(k)) * 8 + size_t(band) * 2 + 1] = odd;
            }
        }
    }
    // A tap beyond 16 bits (a mask of one sharp peak) cannot go two to a multiply-add.
    if (std::any_of(r.taps.begin(), r.taps.end(), [](int t) { return t < INT16_MIN || t > INT16_MAX; }))
        r.loop = Loop::Portable;

    VipsImage* out = vips_image_new();
    if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in.get_image(), nullptr)) {
        g_object_unref(out);
        throw vips::VError();
    }
    out->Xsize = width;
    Reduction* held = reduction.release();
    g_object_set_data_full(G_OBJECT(out), "pelmora-width-reduction", held,
                           [](gpointer data) { delete static_cast<Reduction*>(data); });
    if (vips_image_generate(out, startSequence, generate, stopSequence, in.get_image(), held)) {
        g_object_unref(out);
        throw vips::VError();
    }
    return VImage(out);
}

}  // namespace widthreduction
