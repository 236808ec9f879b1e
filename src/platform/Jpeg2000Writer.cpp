/*
 * Codes an 8-bit RGB or RGBA image as JP2 through OpenJPEG without holding the whole picture.
 * saveJpeg2000 checks the input, sets up codec, image outline, parameters and output stream, then
 * runs setup, start, tiles and end in that order, stopping at the first step that fails.
 * writeRowBatches passes rows to TileRow, which rearranges each tile into band planes in one
 * reused buffer and hands it to the codec. The coded bytes leave through callbacks that write to
 * the libvips target.
 */
#include "platform/Jpeg2000Writer.h"

#include "platform/RowBatches.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <openjpeg.h>
#include <string>
#include <vector>

using vips::VImage;

namespace {

constexpr int kTile = 512;

struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

opj_cparameters_t parametersFor(const VImage& in, int quality, bool lossless) {
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    if (lossless) {
        // Only the wavelet is chosen here; progression order, code blocks and precincts stay at
        // the defaults loaded above.
        p.irreversible = 0;
    } else {
        p.irreversible = 1;
        p.prog_order = OPJ_RPCL;
        p.cblockw_init = 64;
        p.cblockh_init = 64;
        p.cp_disto_alloc = 1;
        p.cp_fixed_quality = 1;
        p.tcp_numlayers = 1;
        // With cp_fixed_quality set, the layer is cut by this PSNR rather than by a compression
        // ratio. A quality of 80 is held at 65, and both 65 and 80 switch on the lazy mode below.
        p.tcp_distoratio[0] = float(std::min(quality, encoding::kJpeg2000HighestTarget));
        p.csty = 1;   // precincts as given below
        p.res_spec = 7;
        std::fill_n(p.prcw_init, p.res_spec, 256);
        std::fill_n(p.prch_init, p.res_spec, 256);
        if (quality >= encoding::kJpeg2000HighestTarget) p.mode = 1;   // lazy: raw bypass
    }
    p.tile_size_on = 1;
    p.cp_tdx = kTile;
    p.cp_tdy = kTile;
    p.tcp_mct = 1;   // the colour transform on the first three bands
    // Each resolution halves the one above. A 4000 x 3000 image gives log2(3000) - 5 = 6.55, so 6
    // resolutions, the smallest about 94 pixels high. A short side under 128 pixels leaves just
    // one.
    p.numresolution = int(std::max(1.0, std::log(double(std::min(in.width(), in.height()))) / std::log(2.0) - 5));
    return p;
}

// The image's outline only: its pixels are handed over a tile at a time.
opj_image_t* outlineOf(const VImage& in) {
    // Room for four bands: the caller must have refused images with more, or the loop writes past
    // the end.
    opj_image_cmptparm_t bands[4] = {};
    for (int band = 0; band < in.bands(); ++band) {
        opj_image_cmptparm_t& b = bands[band];
        b.dx = b.dy = 1;
        b.w = OPJ_UINT32(in.width());
        b.h = OPJ_UINT32(in.height());
        b.prec = 8;
        b.sgnd = 0;
    }
    opj_image_t* image = opj_image_tile_create(OPJ_UINT32(in.bands()), bands, OPJ_CLRSPC_SRGB);
    if (!image) throw vips::VError("JPEG 2000 writer: out of memory");
    // The create call fills in the components but not the image's own extent, from which the
    // encoder works out its grid of tiles.
    image->x1 = OPJ_UINT32(in.width());
    image->y1 = OPJ_UINT32(in.height());
    for (int band = 0; band < in.bands(); ++band) image->comps[band].alpha = band >= 3;
    return image;
}

// libvips reports success as 0, whereas OpenJPEG expects the number of bytes written, or -1 cast
// to its unsigned type on failure.
OPJ_SIZE_T writeTo(void* bytes, OPJ_SIZE_T length, void* target) {
    return vips_target_write(static_cast<VipsTarget*>(target), bytes, length) == 0 ? length : OPJ_SIZE_T(-1);
}

// OpenJPEG goes back to fill in the length of the codestream box once it is known, so the target
// has to be seekable.
OPJ_BOOL seekTo(OPJ_OFF_T position, void* target) {
    return vips_target_seek(static_cast<VipsTarget*>(target), position, SEEK_SET) >= 0;
}

// Returns the distance moved, not the new position that libvips gives.
OPJ_OFF_T skipBy(OPJ_OFF_T offset, void* target) {
    return vips_target_seek(static_cast<VipsTarget*>(target), offset, SEEK_CUR) >= 0 ? offset : -1;
}

opj_stream_t* streamTo(VipsTarget* target) {
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!stream) throw vips::VError("JPEG 2000 writer: out of memory");
    // The null is the function that would free the user data: the stream borrows the target and
    // leaves it open when destroyed.
    opj_stream_set_user_data(stream, target, nullptr);
    opj_stream_set_write_function(stream, writeTo);
    opj_stream_set_seek_function(stream, seekTo);
    opj_stream_set_skip_function(stream, skipBy);
    return stream;
}

// Keeps the earliest message, since later ones tend to be consequences of it, and strips the
// trailing newline so that it can end an exception's text.
void keepFirstError(const char* message, void* error) {
    std::string& first = *static_cast<std::string*>(error);
    if (first.empty()) first = message;
    while (!first.empty() && first.back() == '\n') first.pop_back();
}

void ignore(const char*, void*) {}

// Copies the `width` x `height` pixels from `left` on of `rows` (each `rowBytes` long) into
// `out`, band after band. With the band count fixed the compiler unrolls the strided
// reads, and vectorises them for four bands.
template <int Bands>
void splitBands(const unsigned char* rows, size_t rowBytes, int left, int width, int height, unsigned char* out) {
    // Planes are spaced by the tile's real size, not by kTile, so a narrow or low edge tile is
    // packed without gaps. In a 276 x 512 tile the second band starts at byte 141312.
    const size_t plane = size_t(width) * size_t(height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* in = rows + size_t(y) * rowBytes + size_t(left) * Bands;
        unsigned char* row = out + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            for (int band = 0; band < Bands; ++band) row[band * plane + size_t(x)] = in[size_t(x) * Bands + band];
    }
}

// Codes a row of tiles, each handed to OpenJPEG band after band.
struct TileRow {
    // Codec and stream are borrowed from saveJpeg2000, which also sizes `tile` for a full tile
    // before the first write.
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    int width = 0, bands = 0;
    std::vector<unsigned char> tile;

    // Expects packed rows, `top` a multiple of kTile and `height` at most kTile; otherwise the
    // tile index is wrong or the buffer too small. False means OpenJPEG refused a tile and the
    // error handler may hold the reason.
    bool write(const unsigned char* rows, int top, int height) {
        const size_t rowBytes = size_t(width) * size_t(bands);
        const int across = (width + kTile - 1) / kTile;
        for (int left = 0; left < width; left += kTile) {
            const int tw = std::min(kTile, width - left);
            if (bands == 3)
                splitBands<3>(rows, rowBytes, left, tw, height, tile.data());
            else
                splitBands<4>(rows, rowBytes, left, tw, height, tile.data());
            // Tiles are numbered left to right, then down. At width 1300 there are 3 across, so
            // the tile at left 512, top 1024 is 2 * 3 + 1 = 7.
            const OPJ_UINT32 index = OPJ_UINT32(top / kTile * across + left / kTile);
            // OpenJPEG compares this with the size it computes for the tile and rejects a
            // mismatch, so edge tiles must give their cropped size.
            const OPJ_UINT32 size = OPJ_UINT32(size_t(tw) * size_t(height) * size_t(bands));
            if (!opj_write_tile(codec, index, tile.data(), size, stream)) return false;
        }
        return true;
    }
};

}  // namespace

void encoding::saveJpeg2000(const VImage& in, int quality, bool lossless, const vips::VTarget& target) {
    if (in.format() != VIPS_FORMAT_UCHAR || (in.bands() != 3 && in.bands() != 4))
        throw vips::VError("JPEG 2000 writer: 8-bit RGB or RGBA only");
    // Declared before the codec so that it outlives it: the error handler keeps a pointer to this
    // string.
    std::string error;
    const std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_compress(OPJ_CODEC_JP2));
    const std::unique_ptr<opj_image_t, ImageFree> image(outlineOf(in));
    if (!codec) throw vips::VError("JPEG 2000 writer: out of memory");
    opj_set_error_handler(codec.get(), keepFirstError, &error);
    opj_set_warning_handler(codec.get(), ignore, nullptr);
    opj_set_info_handler(codec.get(), ignore, nullptr);
    opj_cparameters_t parameters = parametersFor(in, quality, lossless);
    const std::unique_ptr<opj_stream_t, StreamFree> stream(streamTo(target.get_target()));

    TileRow tiles{codec.get(), stream.get(), in.width(), in.bands(), {}};
    tiles.tile.resize(size_t(kTile) * kTile * size_t(in.bands()));
    // As many threads as libvips' own pipelines take. One thread is no pool at all: a pool of
    // one would hand every code block to a second thread and wait for it.
    const int threads = vips_concurrency_get();
    opj_codec_set_threads(codec.get(), threads > 1 ? threads : 0);
    // The steps depend on each other, and the && chain keeps a failed one from being followed by
    // the next; the file is finished only after all its tiles are in.
    const bool written = opj_setup_encoder(codec.get(), &parameters, image.get()) &&
                         opj_start_compress(codec.get(), image.get(), stream.get()) &&
                         writeRowBatches(in, kTile,
                                         [&](unsigned char* rows, int top, int count) {
                                             return tiles.write(rows, top, count);
                                         }) &&
                         opj_end_compress(codec.get(), stream.get());
    if (!written) {
        if (error.empty()) throw vips::VError();   // libvips' own reason
        // OpenJPEG's message is the one reported, so libvips' buffer is emptied lest its text turn
        // up in a later, unrelated error.
        vips_error_clear();
        throw vips::VError("JPEG 2000 writer: " + error);
    }
}
