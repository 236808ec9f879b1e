#pragma once

#include "platform/ImageCodec.h"

#include <QString>
#include <QStringList>
#include <span>

// The output formats, in the order of the format popups (the index is the position).
struct OutputFormat {
    const char* title;          // popup title
    BitmapFileType type;        // what the encoder is asked for
    const char* extension;      // of batch output names, with its dot
};

std::span<const OutputFormat> outputFormats();
// The popup titles in popup order.
QStringList outputFormatTitles();
// The format at a popup index; JPEG for any other index (-1 included).
const OutputFormat& outputFormatAt(int index);
