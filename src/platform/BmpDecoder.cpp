/*
 * Decodes a BMP in two stages: the header is parsed and checked first, then its values steer the
 * decoding of the pixels into RGBA. A bad header ends in a thrown refusal, while pixel data that
 * runs out gives a partial image marked damaged. The pixel stage does not check bit depth or
 * compression again, so its header must come from the parser. Uncompressed and run-length data
 * take separate paths but share the palette and the mapping of stored rows to image rows.
 */
#include "platform/BmpDecoder.h"

#include "platform/ImageDecoding.h"
#include "platform/PixelMemory.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace decoding {
namespace {

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6 };
constexpr size_t kFileHeaderBytes = 14;
constexpr quint32 kOs2CoreHeaderBytes = 12, kOs2V2HeaderBytes = 64, kInfoHeaderBytes = 40, kV5HeaderBytes = 124;

[[noreturn]] void refuse(const QString& why) {
    throw Refusal{QStringLiteral("not a readable BMP file (%1)").arg(why)};
}

// Little-endian reads at offsets from the start of the file. Each byte is checked against the end,
// so a header cut off in mid-field is refused.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    quint32 u16(size_t at) const { return byte(at) | byte(at + 1) << 8; }
    quint32 u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }
    qint32 i32(size_t at) const { return qint32(u32(at)); }

private:
    quint32 byte(size_t at) const {
        if (at >= bytes_.size()) refuse(QStringLiteral("its header is cut off"));
        return quint8(bytes_[at]);
    }
    std::string_view bytes_;
};

// Decoding relies on this check: palette rows divide 8 by the bit count, and run lengths assume
// exactly 4 or 8 bits.
bool validCombination(int bits, quint32 compression) {
    switch (compression) {
        case kRgb: return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        case kRle8: return bits == 8;
        case kRle4: return bits == 4;
        case kBitfields:
        case kAlphaBitfields: return bits == 16 || bits == 32;
    }
    return false;
}

// Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4
// gives 12 bytes.
qint64 rowBytes(qint64 width, int bits) { return (width * bits + 31) / 32 * 4; }

// Turns a field of the pixel value into 8 bits, scaling rather than shifting so that a
// 5-bit 31 becomes 255 and not 248.
class Channel {
public:
    // The lowest set bit gives the shift: 0x03E0 yields shift 5 and maximum 31. A zero mask is
    // tested first because __builtin_ctz is undefined for 0.
    explicit Channel(quint32 mask) : mask_(mask), shift_(mask ? __builtin_ctz(mask) : 0), max_(mask >> shift_) {}
    bool present() const { return mask_ != 0; }
    uchar operator()(quint32 value) const {
        // Adding half the maximum rounds to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132. The
        // product needs 64 bits for wide masks, and a divisor of at least 1 lets an absent mask
        // yield 0.
        return uchar((quint64((value & mask_) >> shift_) * 255 + max_ / 2) / std::max<quint32>(max_, 1));
    }

private:
    quint32 mask_;
    int shift_;
    quint32 max_;
};

struct Palette {
    std::array<uchar, 256 * 4> rgba{};  // entries the file does not give stay black
};

// The table has 256 entries whatever the file declares, so an 8-bit index beyond the declared
// colours still lands inside it.
Palette readPalette(const BmpHeader& header, std::string_view file) {
    Palette palette;
    for (int i = 0; i < 256; ++i) palette.rgba[size_t(i) * 4 + 3] = 255;
    for (int i = 0; i < header.paletteEntries; ++i) {
        const qint64 at = header.paletteOffset + qint64(i) * header.paletteEntrySize;
        // Three bytes are enough, since a four-byte entry's last byte is not read.
        if (at + 3 > qint64(file.size())) break;
        uchar* entry = &palette.rgba[size_t(i) * 4];
        entry[0] = uchar(file[size_t(at) + 2]), entry[1] = uchar(file[size_t(at) + 1]), entry[2] = uchar(file[size_t(at)]);
    }
    return palette;
}

class PixelWriter {
public:
    PixelWriter(const BmpHeader& header, QImage& pixels) : header_(header), pixels_(pixels) {}
    // The stored row `row` (0 is the first in the file) as a pointer into the image.
    uchar* row(qint64 row) const {
        // In a bottom-up file of 10 rows, stored row 0 lands on image row 9.
        return pixels_.scanLine(int(header_.topDown ? row : header_.height - 1 - row));
    }

private:
    const BmpHeader& header_;
    QImage& pixels_;
};

void decodeRow(const BmpHeader& header, const Palette& palette, const uchar* in, uchar* out) {
    const qint64 width = header.width;
    if (header.bits <= 8) {
        const int bits = header.bits, perByte = 8 / bits, mask = (1 << bits) - 1;
        for (qint64 x = 0; x < width; ++x) {
            // The leftmost pixel is in the highest bits: at 4 bits, x = 0 gives shift 4 and x = 1
            // gives shift 0.
            const int shift = 8 - bits * int(x % perByte + 1);
            std::memcpy(out + x * 4, &palette.rgba[size_t((in[x / perByte] >> shift) & mask) * 4], 4);
        }
        return;
    }
    if (header.bits == 24) {
        for (qint64 x = 0; x < width; ++x, in += 3, out += 4) out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255;
        return;
    }
    const Channel red(header.masks[0]), green(header.masks[1]), blue(header.masks[2]), alpha(header.masks[3]);
    const int bytes = header.bits / 8;
    for (qint64 x = 0; x < width; ++x, in += bytes, out += 4) {
        // The top byte is widened before its shift, as an int shifted by 24 could run into the
        // sign bit.
        const quint32 value = bytes == 2 ? quint32(in[0] | in[1] << 8) : quint32(in[0] | in[1] << 8 | in[2] << 16) | quint32(in[3]) << 24;
        out[0] = red(value), out[1] = green(value), out[2] = blue(value), out[3] = alpha.present() ? alpha(value) : 255;
    }
}

bool decodeUncompressed(const BmpHeader& header, std::string_view data, QImage& pixels) {
    const Palette palette = readPalette(header, data);
    const PixelWriter writer(header, pixels);
    const qint64 stride = rowBytes(header.width, header.bits);
    // A data offset beyond the end of the file counts as no data, so every row is cleared.
    const qint64 available = std::max<qint64>(0, qint64(data.size()) - header.dataOffset);
    // Only complete rows are decoded: with a stride of 12, 100 bytes give 8 rows, and the 4 bytes
    // left over are ignored.
    const qint64 rows = std::min(header.height, available / stride);
    const auto* bytes = reinterpret_cast<const uchar*>(data.data()) + header.dataOffset;
    for (qint64 r = 0; r < rows; ++r) decodeRow(header, palette, bytes + r * stride, writer.row(r));
    for (qint64 r = rows; r < header.height; ++r) std::memset(writer.row(r), 0, size_t(header.width) * 4);
    return rows < header.height;
}

// RLE8 and RLE4: runs, absolute stretches, line ends, jumps. What no code reaches stays clear.
bool decodeRunLengths(const BmpHeader& header, std::string_view data, QImage& pixels) {
    const Palette palette = readPalette(header, data);
    const PixelWriter writer(header, pixels);
    std::memset(pixels.bits(), 0, size_t(pixels.sizeInBytes()));
    const bool fourBit = header.compression == kRle4;
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    const qint64 end = qint64(data.size());
    qint64 at = header.dataOffset, x = 0, row = 0;
    // Pixels past the right edge are dropped while x keeps counting, so an overlong run never
    // spills into the next row.
    const auto put = [&](int index) {
        if (x < header.width) std::memcpy(writer.row(row) + x * 4, &palette.rgba[size_t(index) * 4], 4);
        ++x;
    };
    while (row < header.height) {
        if (at + 2 > end) return true;
        const int count = bytes[at], value = bytes[at + 1];
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates between the two halves of its byte: count 3 with value 0x12
            // writes 1, 2, 1.
            for (int i = 0; i < count; ++i) put(fourBit ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++row;
        } else if (value == 1) {
            // An explicit end code is a normal finish even with rows left over; only data that
            // runs out counts as damage.
            return false;
        } else if (value == 2) {
            if (at + 2 > end) return true;
            // The jump can carry row past the last line; the loop condition then ends decoding
            // before anything is written there.
            x += bytes[at], row += bytes[at + 1];
            at += 2;
        } else {
            // Two 4-bit pixels share a byte, so 5 pixels take 3 bytes. Stretches are padded to an
            // even length, which makes the skip below 4.
            const qint64 stored = fourBit ? (value + 1) / 2 : value;
            for (int i = 0; i < value; ++i) {
                const qint64 byte = at + (fourBit ? i / 2 : i);
                // Checked per pixel, so the part of a cut-off stretch that is present still
                // reaches the image.
                if (byte >= end) return true;
                put(fourBit ? (i % 2 ? bytes[byte] & 15 : bytes[byte] >> 4) : bytes[byte]);
            }
            at += (stored + 1) / 2 * 2;
        }
    }
    return false;
}

// Files that declare an alpha mask but leave every alpha 0 mean opaque.
void opaqueWhenAllClear(QImage& pixels) {
    uchar* bytes = pixels.bits();
    const qsizetype size = pixels.sizeInBytes();
    // One non-zero alpha proves the channel is in use, and the image is then left as it is.
    for (qsizetype i = 3; i < size; i += 4)
        if (bytes[i]) return;
    for (qsizetype i = 3; i < size; i += 4) bytes[i] = 255;
}

}  // namespace

// For 10 x 5 pixels with run lengths this gives (20 + 2) * 5 + 2 = 112 bytes.
qint64 BmpHeader::maximumDataBytes() const {
    // An RLE run of one pixel takes two bytes; each row ends with two more.
    if (compression == kRle4 || compression == kRle8) return (2 * width + 2) * height + 2;
    return rowBytes(width, bits) * height;
}

BmpHeader parseBmpHeader(std::string_view head) {
    if (!head.starts_with("BM")) refuse(QStringLiteral("no BMP signature"));
    const Reader in(head);
    BmpHeader header;
    header.dataOffset = in.u32(10);
    const quint32 infoSize = in.u32(kFileHeaderBytes);
    quint32 coloursUsed = 0;
    if (infoSize == kOs2CoreHeaderBytes) {
        // Sizes here are unsigned 16-bit values, so this header cannot mark a file as top-down.
        header.width = in.u16(18);
        header.height = in.u16(20);
        header.bits = int(in.u16(24));
        header.paletteEntrySize = 3;
    } else if (infoSize >= 16 && infoSize <= kV5HeaderBytes) {
        // Short headers lack the later fields, so each is read only when infoSize covers it.
        // Compression ends at header byte 20 and the colour count at 36; without them the defaults
        // are no compression and a full palette.
        header.width = in.i32(18);
        const qint32 height = in.i32(22);
        header.topDown = height < 0;
        // Widened before abs, because the lowest 32-bit value has no positive 32-bit counterpart.
        header.height = std::abs(qint64(height));
        header.bits = int(in.u16(28));
        header.compression = infoSize >= 20 ? in.u32(30) : kRgb;
        coloursUsed = infoSize >= 36 ? in.u32(46) : 0;
        // OS/2 2.x numbers its Huffman and RLE24 codes as Windows numbers bit fields.
        if (infoSize == kOs2V2HeaderBytes && header.compression >= kBitfields)
            refuse(QStringLiteral("OS/2 compression %1 is not supported").arg(header.compression));
    } else {
        refuse(QStringLiteral("unknown header size %1").arg(infoSize));
    }
    if (header.width <= 0 || header.height <= 0) refuse(QStringLiteral("it has no pixels"));
    if (!validCombination(header.bits, header.compression))
        refuse(QStringLiteral("compression %1 at %2 bits is not supported").arg(header.compression).arg(header.bits));

    qint64 afterHeader = qint64(kFileHeaderBytes) + infoSize;
    if (header.compression == kBitfields || header.compression == kAlphaBitfields) {
        const int count = header.compression == kAlphaBitfields ? 4 : 3;
        // Headers from 52 bytes on hold the masks; shorter ones are followed by them.
        const bool inHeader = infoSize >= kInfoHeaderBytes + 12;
        // A 40-byte header puts the masks at 14 + 40 = 54, the same offset as in the longer
        // headers that contain them.
        const size_t at = inHeader ? kFileHeaderBytes + kInfoHeaderBytes : size_t(afterHeader);
        for (int i = 0; i < count; ++i) header.masks[i] = in.u32(at + 4 * size_t(i));
        // Plain bit fields read three masks in the loop; a header of 56 bytes or more also has
        // room for an alpha mask.
        if (inHeader && infoSize >= kInfoHeaderBytes + 16) header.masks[3] = in.u32(at + 12);
        if (!inHeader) afterHeader += 4 * count;
    } else if (header.bits == 16) {
        header.masks[0] = 0x7C00, header.masks[1] = 0x03E0, header.masks[2] = 0x001F;
    } else if (header.bits == 32) {
        // The alpha mask stays 0, so the fourth byte is ignored and pixels come out opaque.
        header.masks[0] = 0x00FF0000, header.masks[1] = 0x0000FF00, header.masks[2] = 0x000000FF;
    }
    header.paletteOffset = afterHeader;
    if (header.bits <= 8) {
        const int full = 1 << header.bits;
        // A count of 0 or one too large means the full palette: 300 colours at 8 bits become 256.
        // Comparing as unsigned keeps huge counts from turning negative.
        header.paletteEntries = coloursUsed > 0 && coloursUsed < quint32(full) ? int(coloursUsed) : full;
    }
    return header;
}

BmpPixels decodeBmpPixels(const BmpHeader& header, std::string_view file) {
    BmpPixels result;
    result.pixels = newPackedImage(int(header.width), int(header.height), QImage::Format_RGBA8888);
    if (result.pixels.isNull()) refuse(QStringLiteral("no memory for its pixels"));
    const bool runLengths = header.compression == kRle4 || header.compression == kRle8;
    result.damaged = runLengths ? decodeRunLengths(header, file, result.pixels)
                                : decodeUncompressed(header, file, result.pixels);
    // Without an alpha mask decodeRow has already written 255, so the scan would find nothing to
    // change.
    if (header.masks[3] && !runLengths) opaqueWhenAllClear(result.pixels);
    return result;
}

}  // namespace decoding
