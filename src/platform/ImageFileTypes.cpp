/*
 * Holds one process-wide list of extensions, which the lookups read and a scoped object swaps out
 * and later restores.
 */
#include "platform/ImageFileTypes.h"

#include <utility>

namespace {

// Built on first use, so it does not depend on the order of static initialisation.
QStringList& typesInForce() {
    static QStringList types = defaultImageFileTypes();
    return types;
}

}  // namespace

QStringList defaultImageFileTypes() {
    static const char* const kLowerCase[] = {"jpg", "jpeg", "jpe", "jfif", "png", "gif", "bmp", "dib",
                                             "tif", "tiff", "jp2", "j2k", "jpf", "jpx", "j2c", "webp",
                                             "heic", "heif", "hif", "avif", "jxl"};
    QStringList types;
    for (const char* type : kLowerCase) types << QString::fromLatin1(type);
    // Mixed case is left out: "jpg" and "JPG" match, "Jpg" does not.
    for (const char* type : kLowerCase) types << QString::fromLatin1(type).toUpper();
    return types;
}

const QStringList& imageFileTypes() { return typesInForce(); }

bool isImageFileType(const QString& extension) { return typesInForce().contains(extension, Qt::CaseSensitive); }

ScopedImageFileTypes::ScopedImageFileTypes(QStringList types) : previous_(std::exchange(typesInForce(), std::move(types))) {}

// Nested scopes must end in reverse order, since each puts back the list it found.
ScopedImageFileTypes::~ScopedImageFileTypes() { typesInForce() = std::move(previous_); }
