#include "platform/ImageCodec.h"

#include "platform/BmpDecoder.h"
#include "platform/ColourProfile.h"
#include "platform/ImageDecoding.h"
#include "platform/Jpeg2000Header.h"
#include "platform/Platform.h"
#include "platform/Trace.h"
#include "platform/VipsBridge.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using vips::VImage;
using namespace std::string_view_literals;

namespace decoding {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

void requireRegularFile(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return;
    if (S_ISDIR(info.st_mode)) throw Refusal{QStringLiteral("it is a folder")};
    if (S_ISFIFO(info.st_mode)) throw Refusal{QStringLiteral("it is a pipe")};
    if (S_ISSOCK(info.st_mode)) throw Refusal{QStringLiteral("it is a socket")};
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) throw Refusal{QStringLiteral("it is a device")};
    throw Refusal{QStringLiteral("it is not a regular file")};
}

// The ISO base media file brands of still HEIF images (HEVC and others) and of AVIF.
constexpr std::string_view kHeifBrands[] = {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv,
                                            "hevx"sv, "hevm"sv, "hevs"sv, "mif1"sv, "msf1"sv};
constexpr std::string_view kAvifBrands[] = {"avif"sv, "avis"sv};

// An ISO base media file (HEIF, AVIF) begins with its `ftyp` box: size, "ftyp", the major
// brand, a version, then compatible brands up to the box's end. The major brand decides;
// failing that, the first known compatible one.
FileKind isoMediaKind(std::string_view head) {
    if (head.size() < 16 || head.substr(4, 4) != "ftyp"sv) return FileKind::Unknown;
    const auto boxSize = size_t(quint8(head[0])) << 24 | size_t(quint8(head[1])) << 16 | size_t(quint8(head[2])) << 8 | quint8(head[3]);
    const auto kindOfBrand = [](std::string_view brand) {
        if (std::ranges::find(kAvifBrands, brand) != std::end(kAvifBrands)) return FileKind::Avif;
        if (std::ranges::find(kHeifBrands, brand) != std::end(kHeifBrands)) return FileKind::Heif;
        return FileKind::Unknown;
    };
    if (const FileKind major = kindOfBrand(head.substr(8, 4)); major != FileKind::Unknown) return major;
    FileKind compatible = FileKind::Unknown;
    for (size_t at = 16; at + 4 <= std::min(boxSize, head.size()); at += 4) {
        const FileKind kind = kindOfBrand(head.substr(at, 4));
        if (kind == FileKind::Avif) return kind;  // AVIF files list "mif1" as well
        if (kind != FileKind::Unknown) compatible = kind;
    }
    return compatible;
}

// The type is settled by the first bytes alone: a name can lie, and each libvips loader
// is reached only for what it is meant to read.
FileKind kindOf(std::string_view head) {
    const auto at = [head](size_t offset, std::string_view magic) { return head.substr(std::min(offset, head.size())).starts_with(magic); };
    if (at(0, "\xFF\xD8\xFF"sv)) return FileKind::Jpeg;
    if (at(0, "\x89PNG\r\n\x1A\n"sv)) return FileKind::Png;
    if (at(0, "GIF87a"sv) || at(0, "GIF89a"sv)) return FileKind::Gif;
    if (at(0, "II*\0"sv) || at(0, "MM\0*"sv)) return FileKind::Tiff;
    if (at(0, "\0\0\0\x0CjP  \r\n\x87\n"sv) || at(0, "\xFF\x4F\xFF\x51"sv)) return FileKind::Jpeg2000;
    if (at(0, "RIFF"sv) && at(8, "WEBP"sv)) return FileKind::WebP;
    if (at(0, "BM"sv)) return FileKind::Bmp;
    if (at(0, "\xFF\x0A"sv) || at(0, "\0\0\0\x0CJXL \r\n\x87\n"sv)) return FileKind::Jxl;
    return isoMediaKind(head);
}

const char* kindName(FileKind kind) {
    switch (kind) {
        case FileKind::Jpeg: return "JPEG";
        case FileKind::Png: return "PNG";
        case FileKind::Gif: return "GIF";
        case FileKind::Tiff: return "TIFF";
        case FileKind::Jpeg2000: return "JPEG 2000";
        case FileKind::WebP: return "WebP";
        case FileKind::Bmp: return "BMP";
        case FileKind::Heif: return "HEIF";
        case FileKind::Avif: return "AVIF";
        case FileKind::Jxl: return "JPEG XL";
        case FileKind::Unknown: break;
    }
    return "image";
}

// Up to `count` bytes from `offset`; fewer at the end of the file. Nothing is allocated
// for what the file does not hold, whatever `count` a header asks for.
std::string readAt(int fd, qint64 offset, qint64 count) {
    struct stat info;
    if (::fstat(fd, &info) != 0) throw Refusal{systemError()};
    count = std::clamp<qint64>(count, 0, std::max<qint64>(0, info.st_size - offset));
    std::string bytes(size_t(count), '\0');
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(count - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Refusal{systemError()};
        if (got == 0) break;
        done += got;
    }
    bytes.resize(size_t(done));
    return bytes;
}

std::string readHead(int fd) {
    std::string head = readAt(fd, 0, 64);
    if (head.empty()) throw Refusal{QStringLiteral("the file is empty")};
    return head;
}

}  // namespace

void checkBudget(qint64 width, qint64 height) {
    // A size declared by a file can be near 2^32 on each side: the product may overflow.
    qint64 pixels = 0;
    if (!__builtin_mul_overflow(width, height, &pixels) && pixels <= decodePixelBudget()) return;
    throw Refusal{QStringLiteral("declares %1 x %2 pixels, more than the limit of %3")
                      .arg(width)
                      .arg(height)
                      .arg(decodePixelBudget())};
}

// Opens the header only: no pixel is read until the image is written to memory.
VImage openLazily(FileKind kind, const vips::VSource& source, VipsFailOn failOn) {
    const auto sequential = [failOn] {
        return VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", failOn);
    };
    switch (kind) {
        case FileKind::Jpeg: return VImage::jpegload_source(source, sequential());
        case FileKind::Png: return VImage::pngload_source(source, sequential());
        case FileKind::Gif: return VImage::gifload_source(source, sequential());
        case FileKind::Tiff: return VImage::tiffload_source(source, sequential());
        case FileKind::Jpeg2000: return VImage::jp2kload_source(source, sequential());
        case FileKind::WebP: return VImage::webpload_source(source, sequential());
        // The first image of a file holding several.
        case FileKind::Heif:
        case FileKind::Avif:
            loadLoaderModule(LoaderModule::Heif);
            return VImage::heifload_source(source, sequential()->set("page", 0));
        case FileKind::Jxl:
            loadLoaderModule(LoaderModule::Jxl);
            return VImage::jxlload_source(source, sequential());
        case FileKind::Unknown:
        case FileKind::Bmp: break;
    }
    throw Refusal{QStringLiteral("no libvips loader for %1").arg(kindName(kind))};
}

namespace {

VImage toSrgb(VImage in) {
    if (!vips_colourspace_issupported(in.get_image())) return in;
    return in.colourspace(VIPS_INTERPRETATION_sRGB,
                          VImage::option()->set("source_space", in.guess_interpretation()));
}

// RGB pixels stay in the colour space of their profile, which the image then carries, so
// no gamut is lost; CMYK is turned into sRGB through its own profile. Any other profile
// (grey, or one LittleCMS cannot read) is left out, the pixels handled as before.
VImage colourManaged(VImage in, ImageMetadata& metadata) {
    if (metadata.iccProfile.isEmpty()) return in;
    const VipsInterpretation space = in.guess_interpretation();
    if (space == VIPS_INTERPRETATION_CMYK) {
        metadata.iccProfile.clear();
        return in.icc_transform("srgb", VImage::option()->set("embedded", true));
    }
    const bool rgb = (space == VIPS_INTERPRETATION_sRGB || space == VIPS_INTERPRETATION_RGB16) && in.bands() >= 3;
    if (!rgb || !isRgbProfile(metadata.iccProfile)) metadata.iccProfile.clear();
    return in;
}

bool opaqueEverywhere(const QImage& pixels) {
    const uchar* bytes = pixels.constBits();
    for (qsizetype i = 3; i < pixels.sizeInBytes(); i += 4)
        if (bytes[i] != 255) return false;
    return true;
}

// GIF always comes with alpha, and other files often have one that hides nothing; dropping
// it lets hasAlpha() say whether anything shows through.
ImagePtr withoutOpaqueAlpha(ImagePtr image) {
    if (!image->hasAlpha() || !opaqueEverywhere(image->pixels())) return image;
    QImage pixels = image->pixels();
    image.reset();  // leaves `pixels` the only holder, so the relabelling copies nothing
    pixels.reinterpretAsFormat(QImage::Format_RGBX8888);
    return std::make_shared<const Image>(std::move(pixels));
}

// The EXIF block as JPEG holds it, "Exif\0\0" first; PNG's eXIf chunk leaves that out.
QByteArray exifOf(const VImage& in) {
    static const QByteArray header("Exif\0\0", 6);
    QByteArray exif = blobOf(in, VIPS_META_EXIF_NAME);
    if (!exif.isEmpty() && !exif.startsWith(header)) exif.prepend(header);
    return exif;
}

}  // namespace

VImage finishedPixels(VImage in, ImageMetadata* metadata) {
    *metadata = ImageMetadata{blobOf(in, VIPS_META_ICC_NAME), exifOf(in), blobOf(in, VIPS_META_XMP_NAME)};
    return toRgbBands(toSrgb(colourManaged(in, *metadata)));
}

ImagePtr finish(VImage in) {
    ImageMetadata metadata;
    const ImagePtr image = withoutOpaqueAlpha(fromVips(finishedPixels(in, &metadata)));
    return std::make_shared<const Image>(image->withMetadata(std::move(metadata)));
}

int orientationOf(const VImage& in) {
    return in.get_typeof(VIPS_META_ORIENTATION) ? in.get_int(VIPS_META_ORIENTATION) : 1;
}

QSize uprightSize(const VImage& in, int orientation) {
    // Orientations 5 to 8 turn the image a quarter.
    return orientation >= 5 && orientation <= 8 ? QSize(in.height(), in.width()) : QSize(in.width(), in.height());
}

ImagePtr markedDamaged(const ImagePtr& image) { return std::make_shared<const Image>(image->asDamaged()); }

ImagePtr decodeAllowingDamage(const std::function<ImagePtr(VipsFailOn)>& decode) {
    try {
        return decode(VIPS_FAIL_ON_ERROR);
    } catch (const vips::VError&) {
        // Read again without the check: a cut-off or corrupt file gives what it holds.
        vips_error_clear();
        return markedDamaged(decode(VIPS_FAIL_ON_NONE));
    }
}

VImage openWithinBudget(FileKind kind, const vips::VSource& source, VipsFailOn failOn) {
    VImage in = openLazily(kind, source, failOn);
    checkBudget(in.width(), in.height());
    return in;
}

VImage upright(VImage in) {
    // A sequential image cannot be turned, so a turned one is decoded to memory first.
    return orientationOf(in) == 1 ? in : computedInMemory(in).autorot();
}

VImage openUpright(FileKind kind, const vips::VSource& source, VipsFailOn failOn) {
    return upright(openWithinBudget(kind, source, failOn));
}

ImagePtr decodeWithVips(FileKind kind, const vips::VSource& source) {
    return decodeAllowingDamage([&](VipsFailOn failOn) { return finish(openUpright(kind, source, failOn)); });
}

ImagePtr decodeBmp(int fd) {
    const BmpHeader header = parseBmpHeader(readAt(fd, 0, kBmpHeadBytes));
    checkBudget(header.width, header.height);
    const std::string file = readAt(fd, 0, header.dataOffset + header.maximumDataBytes());
    BmpPixels decoded = decodeBmpPixels(header, file);
    const ImagePtr image = withoutOpaqueAlpha(std::make_shared<const Image>(std::move(decoded.pixels)));
    return decoded.damaged ? markedDamaged(image) : image;
}

namespace {

void open(const QString& path, const std::function<void(FileKind, int)>& useOpened, FileIdentity* identity) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    // Looked at before opening: opening a pipe or a device can block or have effects.
    if (::stat(name.constData(), &info) != 0) throw Refusal{systemError()};
    requireRegularFile(info);
    const FileDescriptor fd(::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw Refusal{systemError()};
    // The name may have been pointed elsewhere meanwhile.
    if (::fstat(fd.get(), &info) != 0) throw Refusal{systemError()};
    requireRegularFile(info);
    if (identity) *identity = fileIdentityOf(info);
    const FileKind kind = kindOf(readHead(fd.get()));
    if (kind == FileKind::Unknown) throw Refusal{QStringLiteral("not a JPEG, PNG, GIF, BMP, TIFF, JPEG 2000, WebP, HEIF, AVIF or JPEG XL file")};
    if (kind == FileKind::Jpeg2000)
        if (const std::optional<DeclaredSize> declared = jpeg2000DeclaredSize(fd.get())) {
            checkBudget(declared->width, declared->height);
            // libvips reads a tile side past 2^31 - 1 as negative, and its decoder can then
            // wait forever; OpenJPEG refuses such tiles in every file it could otherwise read.
            if (declared->tileWidth > INT32_MAX || declared->tileHeight > INT32_MAX)
                throw Refusal{QStringLiteral("not a readable JPEG 2000 file (it declares tiles of %1 x %2 pixels)")
                                  .arg(declared->tileWidth)
                                  .arg(declared->tileHeight)};
        }
    try {
        useOpened(kind, fd.get());
    } catch (const vips::VError& error) {
        throw Refusal{QStringLiteral("not a readable %1 file (%2)").arg(kindName(kind), vipsErrorMessage(error))};
    }
}

void refuse(const QString& path, const QString& reason) {
    trace::log(QStringLiteral("Cannot open %1: %2").arg(path, reason));
}

}  // namespace

bool openChecked(const QString& path, const std::function<void(FileKind, int fd)>& useOpened, Failure failure,
                 FileIdentity* identity) {
    // A message left by an earlier failure would otherwise be reported as this one's.
    if (failure == Failure::Logged) vips_error_clear();
    try {
        open(path, useOpened, identity);
        return true;
    } catch (const Refusal& refusal) {
        if (failure == Failure::Logged) refuse(path, refusal.reason);
    } catch (const std::exception& error) {
        if (failure == Failure::Logged) refuse(path, QString::fromLocal8Bit(error.what()));
    }
    return false;
}

ImagePtr decodeChecked(const QString& path, const std::function<ImagePtr(FileKind, int fd)>& decodeOpened,
                       Failure failure, FileIdentity* identity) {
    ImagePtr image;
    if (!openChecked(path, [&](FileKind kind, int fd) { image = decodeOpened(kind, fd); }, failure, identity))
        return nullptr;
    return image;
}

}  // namespace decoding

namespace {

ImagePtr decodeWhole(decoding::FileKind kind, int fd) {
    using namespace decoding;
    if (kind == FileKind::Bmp) return decodeBmp(fd);
    // Reads through our own descriptor, so the file checked is the file decoded.
    return decodeWithVips(kind, vips::VSource::new_from_descriptor(fd));
}

}  // namespace

ImagePtr decodeImageFile(const QString& path) { return decoding::decodeChecked(path, decodeWhole); }

std::optional<IdentifiedImage> decodeImageFileSilently(const QString& path) {
    IdentifiedImage result;
    result.image = decoding::decodeChecked(path, decodeWhole, decoding::Failure::Silent, &result.identity);
    if (!result.image) return std::nullopt;
    return result;
}
