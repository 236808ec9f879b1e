#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <memory>

// What a photo carries besides its pixels, as the file held it. Empty when absent.
struct ImageMetadata {
    QByteArray iccProfile;  // an RGB ICC profile: the colour space of the stored pixels
    QByteArray exif;        // the EXIF block, as libvips keeps it ("Exif\0\0" first)
    QByteArray xmp;         // the XMP packet
    bool operator==(const ImageMetadata&) const = default;
};

// A decoded image, never changed once made; holders share it through ImagePtr.
// Pixels are 8-bit RGBA in memory order R, G, B, A: QImage::Format_RGBX8888 when the
// image is opaque, QImage::Format_RGBA8888 (not premultiplied) when it has alpha.
// The nominal size is in points and may differ from the pixel size (a resize keeps
// the fractions it was given). The pixel values are in the colour space of the metadata's
// ICC profile, sRGB when there is none.
class Image {
public:
    // Converts `pixels` to one of the two formats above; the nominal size is the pixel size.
    explicit Image(QImage pixels);
    Image(QImage pixels, QSizeF nominalSize, ImageMetadata metadata = {});

    const QImage& pixels() const { return pixels_; }
    QSizeF size() const { return size_; }
    int pixelsWide() const { return pixels_.width(); }
    int pixelsHigh() const { return pixels_.height(); }
    bool hasAlpha() const { return pixels_.format() == QImage::Format_RGBA8888; }

    const ImageMetadata& metadata() const { return metadata_; }
    bool hasColourProfile() const { return !metadata_.iccProfile.isEmpty(); }
    // The same image (its pixels shared, not copied) carrying `metadata`.
    Image withMetadata(ImageMetadata metadata) const;

    // True when the file it was decoded from was only partly read (cut off or corrupt):
    // the pixels past the damage are the decoder's filler.
    bool damaged() const { return damaged_; }
    // The same image (its pixels shared, not copied) marked as damaged.
    Image asDamaged() const;

private:
    QImage pixels_;
    QSizeF size_;
    ImageMetadata metadata_;
    bool damaged_ = false;
};

using ImagePtr = std::shared_ptr<const Image>;
