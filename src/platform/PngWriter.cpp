#include "platform/PngWriter.h"

#include "platform/DeflateRuns.h"
#include "platform/VipsBridge.h"

#include <cmath>
#include <cstring>
#include <libdeflate.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

using vips::VImage;

namespace {

constexpr int kRowsPerRun = 128;
constexpr int kDeflateLevel = 2;

void put32(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((unsigned char)(value >> shift));
}

// A whole chunk: its length, type, data and the CRC of type and data.
void writeChunk(VipsTarget* target, const char* type, const unsigned char* data, size_t size) {
    if (size > 0x7FFFFFFF) throw std::runtime_error("a PNG chunk cannot hold that much");
    std::vector<unsigned char> head;
    put32(head, uint32_t(size));
    head.insert(head.end(), type, type + 4);
    uint32_t crc = libdeflate_crc32(0, type, 4);
    if (size > 0) crc = libdeflate_crc32(crc, data, size);   // a null pointer would start it afresh
    std::vector<unsigned char> tail;
    put32(tail, crc);
    if (vips_target_write(target, head.data(), head.size()) != 0 ||
        (size > 0 && vips_target_write(target, data, size) != 0) || vips_target_write(target, tail.data(), tail.size()) != 0)
        throw vips::VError();
}

void writeChunk(VipsTarget* target, const char* type, const std::vector<unsigned char>& data) {
    writeChunk(target, type, data.data(), data.size());
}

std::vector<unsigned char> zlibCompressed(const QByteArray& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<unsigned char> out(size);
    if (compress2(out.data(), &size, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot compress");
    out.resize(size);
    return out;
}

// A keyword, its terminating zero, compression method 0 (zlib) and the compressed bytes:
// the layout of both iCCP and zTXt.
std::vector<unsigned char> namedCompressed(const char* keyword, const QByteArray& bytes) {
    std::vector<unsigned char> data(keyword, keyword + std::strlen(keyword) + 1);
    data.push_back(0);
    const std::vector<unsigned char> compressed = zlibCompressed(bytes);
    data.insert(data.end(), compressed.begin(), compressed.end());
    return data;
}

void writeHeaderChunks(VipsTarget* target, const VImage& in) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (vips_target_write(target, kSignature, sizeof kSignature) != 0) throw vips::VError();
    static const unsigned char kColourType[] = {0, 0, 4, 2, 6};   // by bands: grey, grey + alpha, RGB, RGBA
    std::vector<unsigned char> header;
    put32(header, uint32_t(in.width()));
    put32(header, uint32_t(in.height()));
    header.insert(header.end(), {8, kColourType[in.bands()], 0, 0, 0});
    writeChunk(target, "IHDR", header);

    if (const QByteArray profile = blobOf(in, VIPS_META_ICC_NAME); !profile.isEmpty())
        writeChunk(target, "iCCP", namedCompressed("icc", profile));
    // Pixels per metre, from libvips' pixels per millimetre.
    std::vector<unsigned char> resolution;
    put32(resolution, uint32_t(std::lrint(in.xres() * 1000)));
    put32(resolution, uint32_t(std::lrint(in.yres() * 1000)));
    resolution.push_back(1);
    writeChunk(target, "pHYs", resolution);
    if (const QByteArray xmp = blobOf(in, VIPS_META_XMP_NAME); !xmp.isEmpty())
        writeChunk(target, "zTXt", namedCompressed("XML:com.adobe.xmp", xmp));
    if (QByteArray exif = blobOf(in, VIPS_META_EXIF_NAME); !exif.isEmpty()) {
        // The chunk holds the TIFF structure alone, without JPEG's "Exif\0\0" in front.
        if (exif.size() >= 6 && exif.startsWith("Exif")) exif.remove(0, 6);
        writeChunk(target, "eXIf", reinterpret_cast<const unsigned char*>(exif.constData()), size_t(exif.size()));
    }
}

// Rows filtered into runs as libvips' sink hands them over, each run deflated and written
// as one IDAT chunk as soon as it is full.
struct Rows {
    VipsTarget* target = nullptr;
    int height = 0;
    size_t rowBytes = 0;
    std::vector<unsigned char> previous;   // the row above, zeros above the first
    std::vector<unsigned char> run;
    int rowsInRun = 0;
    DeflateRuns deflate{kDeflateLevel};
    std::string error;
};

// Called by libvips' sink with the image's areas in order, top to bottom, each the
// image's full width.
int writeArea(VipsRegion* region, VipsRect* area, void* data) {
    Rows& rows = *static_cast<Rows*>(data);
    try {
        for (int y = area->top; y < VIPS_RECT_BOTTOM(area); ++y) {
            const auto* row = reinterpret_cast<const unsigned char*>(VIPS_REGION_ADDR(region, 0, y));
            unsigned char* filtered = rows.run.data() + size_t(rows.rowsInRun) * (rows.rowBytes + 1);
            filtered[0] = 2;   // up
            for (size_t i = 0; i < rows.rowBytes; ++i) filtered[1 + i] = (unsigned char)(row[i] - rows.previous[i]);
            std::memcpy(rows.previous.data(), row, rows.rowBytes);
            const bool last = y == rows.height - 1;
            if (++rows.rowsInRun < kRowsPerRun && !last) continue;
            writeChunk(rows.target, "IDAT",
                       rows.deflate.add(rows.run.data(), size_t(rows.rowsInRun) * (rows.rowBytes + 1), last));
            rows.rowsInRun = 0;
        }
    } catch (const vips::VError&) {
        return -1;
    } catch (const std::exception& error) {
        rows.error = error.what();
        return -1;
    }
    return 0;
}

}  // namespace

void encoding::savePng(const VImage& in, const vips::VTarget& target) {
    if (in.format() != VIPS_FORMAT_UCHAR || in.bands() < 1 || in.bands() > 4)
        throw vips::VError("PNG writer: 8-bit images of 1 to 4 bands only");
    std::string error;
    try {
        writeHeaderChunks(target.get_target(), in);
        Rows rows;
        rows.target = target.get_target();
        rows.height = in.height();
        rows.rowBytes = size_t(in.width()) * size_t(in.bands());
        rows.previous.assign(rows.rowBytes, 0);
        rows.run.resize((rows.rowBytes + 1) * kRowsPerRun);
        if (vips_sink_disc(in.get_image(), writeArea, &rows) != 0) {
            if (rows.error.empty()) throw vips::VError();
            error = rows.error;
        } else {
            writeChunk(rows.target, "IEND", nullptr, 0);
        }
    } catch (const std::runtime_error& failure) {
        error = failure.what();
    }
    if (!error.empty()) {
        vips_error_clear();
        throw vips::VError("PNG writer: " + error);
    }
}
