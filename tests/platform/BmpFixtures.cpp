/*
 * Builds a BMP file in memory from a QImage, one byte at a time. encode() turns the image into
 * pixel bytes row by row, through uncompressedRow() or rleRow(), and only then writes the headers,
 * because they state the pixel byte count and the offset at which the pixels start. Palette
 * layouts share one colour list, built once per image, so the indices in the rows and the colour
 * table in the header agree. The small lookup functions turn a Layout into its bit depth,
 * compression code and channel masks.
 */
#include "BmpFixtures.h"

#include <QList>
#include <QtEndian>

namespace bmpfixture {
namespace {

enum Compression : quint32 { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// Byte buffer that writes numbers low byte first, the order BMP uses: u16(0x1234) appends 34 12.
// padTo() counts from the start of this buffer, so alignment is right only when the row or stretch
// has a buffer of its own.
class Bytes {
public:
    void u8(int value) { data_.append(char(value)); }
    void u16(quint32 value) { u8(value & 0xFF), u8(value >> 8 & 0xFF); }
    void u32(quint32 value) { u16(value & 0xFFFF), u16(value >> 16); }
    void zeros(int count) { data_.append(count, '\0'); }
    void padTo(int multiple) {
        while (data_.size() % multiple) u8(0);
    }
    void append(const QByteArray& bytes) { data_.append(bytes); }
    const QByteArray& data() const { return data_; }
    int size() const { return int(data_.size()); }

private:
    QByteArray data_;
};

int bitsOf(Layout layout) {
    switch (layout) {
        case Layout::Palette1: return 1;
        case Layout::Palette4:
        case Layout::Rle4: return 4;
        case Layout::Palette8:
        case Layout::Rle8: return 8;
        case Layout::Rgb555:
        case Layout::Bitfields555:
        case Layout::Bitfields565: return 16;
        case Layout::Rgb24: return 24;
        case Layout::Rgb32:
        case Layout::Bitfields32Alpha: return 32;
    }
    return 0;
}

quint32 compressionOf(Layout layout) {
    switch (layout) {
        case Layout::Rle4: return kRle4;
        case Layout::Rle8: return kRle8;
        case Layout::Bitfields555:
        case Layout::Bitfields565:
        case Layout::Bitfields32Alpha: return kBitfields;
        default: return kRgb;
    }
}

struct Masks {
    quint32 red, green, blue, alpha;
};

Masks masksOf(Layout layout) {
    switch (layout) {
        case Layout::Bitfields555: return {0x7C00, 0x03E0, 0x001F, 0};
        case Layout::Bitfields565: return {0xF800, 0x07E0, 0x001F, 0};
        default: return {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    }
}

// Scales an 8-bit value to the width of `mask` and shifts it into place.
quint32 packed(int value, quint32 mask) {
    // Counting the trailing zeros of 0 is undefined, so an absent channel leaves here.
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const quint32 top = mask >> shift;
    // The division rounds down. With mask 0xF800, shift is 11 and top is 31: value 255 gives 31 <<
    // 11 = 0xF800, and 128 gives 15 << 11 = 0x7800. An 8-bit mask has top 255 and keeps the value
    // as it is.
    return (quint32(value) * top / 255) << shift;
}

// Lists the colours in order of first appearance, top row first, with alpha forced to opaque.
// Lookups must force alpha the same way, or indexOf() finds nothing and gives -1. The caller sees
// to it that the colours fit the bit depth.
QList<QRgb> paletteOf(const QImage& image) {
    QList<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QRgb c = image.pixel(x, y) | 0xFF000000; !colours.contains(c)) colours << c;
    return colours;
}

QByteArray uncompressedRow(const QImage& image, int y, Layout layout, const QList<QRgb>& palette) {
    const int bits = bitsOf(layout);
    Bytes row;
    if (bits <= 8) {
        int accumulated = 0, used = 0;
        for (int x = 0; x < image.width(); ++x) {
            // The leftmost pixel ends up in the highest bits: 4-bit indices 5 and 4 become 0x54.
            accumulated = accumulated << bits | int(palette.indexOf(image.pixel(x, y) | 0xFF000000));
            used += bits;
            if (used == 8) row.u8(accumulated), accumulated = 0, used = 0;
        }
        // A part-filled last byte is moved up to the high bits. Seven 4-bit pixels leave one over,
        // so index 1 is written as 0x10.
        if (used) row.u8(accumulated << (8 - used));
    } else {
        // masksOf() would give Rgb555 the 32-bit masks, so it borrows those of Bitfields555.
        const Masks masks = layout == Layout::Rgb555 ? masksOf(Layout::Bitfields555) : masksOf(layout);
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (bits == 24) {
                row.u8(c.blue()), row.u8(c.green()), row.u8(c.red());
                continue;
            }
            // For Rgb32 the fourth byte stays 0 even though the pixel is opaque.
            const quint32 alpha = layout == Layout::Bitfields32Alpha ? packed(c.alpha(), masks.alpha) : 0;
            const quint32 value =
                packed(c.red(), masks.red) | packed(c.green(), masks.green) | packed(c.blue(), masks.blue) | alpha;
            bits == 16 ? row.u16(value) : row.u32(value);
        }
    }
    // BMP rows fill whole 4-byte units: 7 pixels of 24 bits take 21 bytes and are padded to 24.
    row.padTo(4);
    return row.data();
}

// Runs of one index are written as runs; stretches of three or more differing indices in
// absolute mode, so a reader meets both.
QByteArray rleRow(const QList<int>& indices, bool fourBit) {
    Bytes out;
    const int n = int(indices.size());
    int x = 0;
    while (x < n) {
        // The count has to fit one byte, so a longer run is split at 255.
        int run = 1;
        while (x + run < n && run < 255 && indices[x + run] == indices[x]) ++run;
        if (run >= 2) {
            out.u8(run), out.u8(fourBit ? indices[x] << 4 | indices[x] : indices[x]);
            x += run;
            continue;
        }
        // The stretch grows until the next index begins a run. In 0 0 0 1 2 3 4, after the run of
        // three, it takes 1 2 3 4; the 4-bit form of the row is 03 00 00 04 12 34.
        int literal = 1;
        while (x + literal < n && literal < 255 && (x + literal + 1 >= n || indices[x + literal] != indices[x + literal + 1]))
            ++literal;
        // After a zero byte, the values 0, 1 and 2 are escape codes, not lengths. One or two lone
        // indices are therefore written as runs of one: 5 4 3 3 begins 01 05 01 04.
        if (literal < 3) {
            out.u8(1), out.u8(fourBit ? indices[x] << 4 : indices[x]);
            ++x;
            continue;
        }
        out.u8(0), out.u8(literal);
        Bytes absolute;
        for (int i = 0; i < literal; i += fourBit ? 2 : 1) {
            if (!fourBit) absolute.u8(indices[x + i]);
            else absolute.u8(indices[x + i] << 4 | (i + 1 < literal ? indices[x + i + 1] : 0));
        }
        // Absolute stretches end on a 16-bit boundary; five 8-bit indices get one zero byte.
        absolute.padTo(2);
        out.append(absolute.data());
        x += literal;
    }
    return out.data();
}

}  // namespace

QByteArray encode(const QImage& image, Variant variant) {
    const Layout layout = variant.layout;
    const int bits = bitsOf(layout);
    const bool os2 = variant.header == Header::Os2;
    const bool rle = layout == Layout::Rle4 || layout == Layout::Rle8;
    const QList<QRgb> palette = bits <= 8 ? paletteOf(image) : QList<QRgb>();
    // The 12-byte header has no colour count, so its table must be full length, 1 << bits, with
    // black filling the unused entries.
    const int paletteEntries = os2 ? (bits <= 8 ? 1 << bits : 0) : int(palette.size());

    Bytes pixels;
    for (int i = 0; i < image.height(); ++i) {
        const int y = variant.topDown ? i : image.height() - 1 - i;
        if (!rle) {
            pixels.append(uncompressedRow(image, y, layout, palette));
            continue;
        }
        QList<int> indices;
        for (int x = 0; x < image.width(); ++x) indices << int(palette.indexOf(image.pixel(x, y) | 0xFF000000));
        pixels.append(rleRow(indices, layout == Layout::Rle4));
        pixels.u8(0), pixels.u8(i + 1 < image.height() ? 0 : 1);  // end of line, or of bitmap
    }

    Bytes header;
    const int headerSize = int(variant.header);
    // The 40-byte header has no mask fields, so the masks follow it; V4 and V5 hold them inside.
    const bool separateMasks = variant.header == Header::Info && compressionOf(layout) == kBitfields;
    const Masks masks = masksOf(layout);
    if (os2) {
        header.u32(12), header.u16(image.width()), header.u16(image.height()), header.u16(1), header.u16(bits);
    } else {
        header.u32(headerSize), header.u32(image.width());
        // A negative height marks rows stored top down; -4 is written as 0xFFFFFFFC.
        header.u32(quint32(variant.topDown ? -image.height() : image.height()));
        header.u16(1), header.u16(bits), header.u32(compressionOf(layout)), header.u32(pixels.size());
        header.u32(2835), header.u32(2835), header.u32(palette.size()), header.u32(0);
        if (variant.header != Header::Info) {
            header.u32(masks.red), header.u32(masks.green), header.u32(masks.blue);
            header.u32(layout == Layout::Bitfields32Alpha ? masks.alpha : 0);
            header.u32(0x73524742);  // 'sRGB'
            // These bring the header to 40 + 16 + 4 + 48 = 108 bytes, and the V5 fields add 16
            // more to make 124.
            header.zeros(36 + 12);   // end points, gammas
            if (variant.header == Header::V5) header.u32(4), header.zeros(12);
        }
    }
    if (separateMasks) header.u32(masks.red), header.u32(masks.green), header.u32(masks.blue);
    for (int i = 0; i < paletteEntries; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : 0;
        header.u8(qBlue(c)), header.u8(qGreen(c)), header.u8(qRed(c));
        if (!os2) header.u8(0);
    }

    // The file header is 14 bytes. A 7 x 4 Rgb24 image with the 40-byte header has offset 54 and
    // 96 pixel bytes, 150 in all.
    const int offset = 14 + header.size();
    Bytes file;
    file.u8('B'), file.u8('M'), file.u32(offset + pixels.size()), file.u32(0), file.u32(offset);
    file.append(header.data());
    file.append(pixels.data());
    return file.data();
}

}  // namespace bmpfixture
