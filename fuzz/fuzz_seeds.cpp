// fuzz_seeds DIR: writes the fuzzers' starting inputs into DIR/decode, DIR/name_pattern
// and DIR/batch_command_line: small images of every kind the decoder reads, and typical
// patterns and command lines. Drawn at run time, so no binary is kept in the repository.
#include "platform/Platform.h"

#include <QByteArray>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vips/vips8>

using vips::VImage;
using namespace std::string_view_literals;

namespace {

// Builds small inputs in memory and writes them to three folders, one for each fuzzer. The
// pictures come from one 16 by 12 image that is re-encoded in several ways through libvips, plus a
// flat colour saved by Qt as BMP. The patterns and command lines are laid out byte for byte as the
// fuzzers take them apart. main starts Qt and the platform first, then runs the three groups,
// which share no state and hand their bytes to put.
void put(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    QFile file(folder + u'/' + name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// libvips allocates the buffer, so it is copied into the QByteArray before g_free releases it. The
// call also consumes the options, so each save needs a fresh set.
QByteArray saved(const VImage& image, const char* suffix, vips::VOption* options = nullptr) {
    void* buffer = nullptr;
    size_t size = 0;
    image.write_to_buffer(suffix, &buffer, &size, options);
    QByteArray bytes(static_cast<const char*>(buffer), qsizetype(size));
    g_free(buffer);
    return bytes;
}

void decodeSeeds(const QString& folder) {
    // xyz gives each pixel its own coordinates; keeping band 0 and joining two constants makes the
    // pixel at x = 5 the colour (5, 60, 200).
    const VImage rgb = VImage::xyz(16, 12).extract_band(0).cast(VIPS_FORMAT_UCHAR).bandjoin_const({60, 200})
                           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const VImage rgba = rgb.bandjoin_const({128});
    // The tag goes on a copy, so the other files made from rgb stay without an orientation.
    VImage turned = rgb.copy();
    turned.set(VIPS_META_ORIENTATION, 6);
    put(folder, "a.jpg", saved(rgb, ".jpg"));
    put(folder, "turned.jpg", saved(turned, ".jpg"));
    put(folder, "progressive.jpg", saved(rgb, ".jpg", VImage::option()->set("interlace", true)));
    put(folder, "a.png", saved(rgba, ".png"));
    put(folder, "palette.png", saved(rgb, ".png", VImage::option()->set("palette", true)));
    // Multiplying by 257 spreads 8 bits over 16, so 15 becomes 3855. The product is floating
    // point, hence the second cast.
    put(folder, "grey16.png", saved((rgb.extract_band(0).cast(VIPS_FORMAT_USHORT) * 257).cast(VIPS_FORMAT_USHORT)
                                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16)), ".png"));
    put(folder, "a.gif", saved(rgb, ".gif"));
    put(folder, "a.tif", saved(rgba, ".tif", VImage::option()->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE)));
    // TIFF tile sides must be multiples of 16, so this picture fits in a single tile.
    put(folder, "tiled.tif", saved(rgb, ".tif", VImage::option()->set("tile", true)->set("tile_width", 16)->set("tile_height", 16)));
    const QByteArray jp2 = saved(rgb, ".jp2");
    put(folder, "a.jp2", jp2);
    // The raw codestream starts right after the four letters of the "jp2c" box type.
    put(folder, "a.j2k", jp2.mid(jp2.indexOf("jp2c") + 4));
    put(folder, "a.webp", saved(rgba, ".webp"));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8}) {
        QImage picture(16, 12, QImage::Format_ARGB32);
        picture.fill(QColor(200, 30, 90, 120));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.convertToFormat(format).save(&buffer, "bmp");
        // The enum's value goes into the name, so the three formats get three separate files.
        put(folder, QStringLiteral("a%1.bmp").arg(int(format)), bytes);
    }
}

// The number, start and increment (12 bytes), then the pattern.
void patternSeeds(const QString& folder) {
    const char* const patterns[] = {"image###", "trip-$N-###", "###_$N", "100%-#", "$N$N#", "a#b#", "####$", "%d%s%n#"};
    int i = 0;
    for (const char* pattern : patterns) {
        // The first round stores -3, 1, 1 and the second 4, 1, 2, so a negative number is among
        // the seeds. The integers stay in the machine's byte order, as the fuzzer copies them back
        // with memcpy.
        const qint32 numbers[3] = {i * 7 - 3, 1, i + 1};
        put(folder, QString::number(i++), QByteArray(reinterpret_cast<const char*>(numbers), 12) + pattern);
    }
}

// Arguments separated by NUL bytes.
void commandLineSeeds(const QString& folder) {
    // The sv suffix keeps the length, so the text does not end at its first NUL. Some literals are
    // split after \0 because a following digit would join the escape: "\01024" would read as \010
    // and then "24". The program name is left out, as the fuzzer adds it.
    const std::string_view lines[] = {
        "-o\0out\0a.jpg"sv,
        "--longest\0" "1024\0-o\0small\0photos"sv,
        "-f\0png\0--rename\0scan-###\0--start\0" "1\0-o\0scans\0a.tif\0b.tif"sv,
        "--copy\0--rename\0$N-#\0-o\0backup\0photos/"sv,
        "--size\0" "640x480\0-q\0" "90\0--overwrite\0--jobs\0" "2\0--dry-run\0-o\0o\0x.png"sv,
        "--help"sv,
    };
    int i = 0;
    for (const std::string_view line : lines) put(folder, QString::number(i++), QByteArray(line.data(), qsizetype(line.size())));
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2 || !initPlatform(argv[0])) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const QString root = QFile::decodeName(argv[1]);
    decodeSeeds(root + QStringLiteral("/decode"));
    patternSeeds(root + QStringLiteral("/name_pattern"));
    commandLineSeeds(root + QStringLiteral("/batch_command_line"));
    return 0;
}
