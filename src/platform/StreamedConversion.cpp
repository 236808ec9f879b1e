#include "platform/StreamedConversion.h"

#include "platform/ImageDecoding.h"
#include "platform/ImageEncoding.h"

#include <unistd.h>

using vips::VImage;
using namespace decoding;

namespace {

// Thrown when the pixels turn out to need the whole-image path.
struct NotStreamable {};

// A fresh target over `output`, emptied: each attempt writes the file from its start.
vips::VTarget emptied(int output) {
    if (::ftruncate(output, 0) != 0 || ::lseek(output, 0, SEEK_SET) != 0) throw vips::VError("cannot empty the output");
    return vips::VTarget::new_to_descriptor(output);
}

void saveStreamed(FileKind kind, const vips::VSource& source, VipsFailOn failOn, BitmapFileType type, float factor,
                  MetadataPolicy policy, int output) {
    ImageMetadata metadata;
    const VImage in = openWithinBudget(kind, source, failOn);
    VImage pixels = finishedPixels(in, &metadata);
    const bool keep = policy == MetadataPolicy::Keep && encoding::holdsMetadata(type);
    // Settled before the image is turned: turning decodes it.
    if (pixels.bands() != 3 || (!keep && !metadata.iccProfile.isEmpty())) throw NotStreamable{};
    if (orientationOf(in) != 1) pixels = finishedPixels(upright(in), &metadata);
    encoding::save(pixels, metadata, type, factor, keep, emptied(output));
}

}  // namespace

std::optional<StreamedFile> convertFileStreamed(const QString& path, int output, BitmapFileType type,
                                                float compressionFactor, MetadataPolicy metadata) {
    const float factor = encoding::clampedFactor(compressionFactor);
    std::optional<StreamedFile> converted;
    const auto convert = [&](FileKind kind, int fd) {
        if (kind == FileKind::Bmp) return;
        // Each attempt reads the file again from the start through our own descriptor.
        const vips::VSource source = vips::VSource::new_from_descriptor(fd);
        try {
            saveStreamed(kind, source, VIPS_FAIL_ON_ERROR, type, factor, metadata, output);
            converted = StreamedFile{};
        } catch (const vips::VError&) {
            // As the decoder does: a cut-off or corrupt file gives what it holds, marked.
            vips_error_clear();
            saveStreamed(kind, source, VIPS_FAIL_ON_NONE, type, factor, metadata, output);
            converted = StreamedFile{true};
        }
    };
    try {
        if (!openChecked(path, convert, Failure::Silent)) return std::nullopt;
    } catch (const NotStreamable&) {
        return std::nullopt;
    }
    return converted;
}
