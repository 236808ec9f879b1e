/*
 * Serves one fixed table of formats in three ways: whole, as titles and by index. Titles keep the
 * table's order, so a popup index finds its own row.
 */
#include "editing/core/OutputFormats.h"

#include <array>

namespace {

constexpr std::array<OutputFormat, 6> kFormats{{
    {"JPG", BitmapFileType::JPEG, ".jpg"},
    {"PNG", BitmapFileType::PNG, ".png"},
    {"BMP", BitmapFileType::BMP, ".bmp"},
    {"GIF", BitmapFileType::GIF, ".gif"},
    {"JPG2000", BitmapFileType::JPEG2000, ".jp2"},
    {"TIFF", BitmapFileType::TIFF, ".tif"},
}};

}  // namespace

std::span<const OutputFormat> outputFormats() { return kFormats; }

QStringList outputFormatTitles() {
    QStringList titles;
    for (const OutputFormat& format : kFormats) titles << QString::fromLatin1(format.title);
    return titles;
}

const OutputFormat& outputFormatAt(int index) {
    // Indexes -1 and 6 both fall back to row 0.
    return index >= 0 && index < int(kFormats.size()) ? kFormats[size_t(index)] : kFormats[0];
}
