/*
 * Tells an image's format by comparing its first bytes with a table of signatures, for bytes in
 * memory or for the start of a file.
 */
#include "support/FileKinds.h"

#include <QFile>

QString fileKindOf(const QByteArray& bytes) {
    static const struct {
        int offset;
        QByteArray magic;
        const char* kind;
    } signatures[] = {
        {0, QByteArray("\xFF\xD8\xFF", 3), "JPEG"},
        {0, QByteArray("\x89PNG\r\n\x1A\n", 8), "PNG"},
        {0, "GIF87a", "GIF"},
        {0, "GIF89a", "GIF"},
        {0, "BM", "BMP"},
        {0, QByteArray("II*\0", 4), "TIFF"},
        {0, QByteArray("MM\0*", 4), "TIFF"},
        {0, QByteArray("\0\0\0\x0CjP  \r\n\x87\n", 12), "JP2"},
        {0, QByteArray("\xFF\x4F\xFF\x51", 4), "J2K"},
        {8, "WEBP", "WebP"},
    };
    // The first match wins. "WEBP" at offset 8 counts only inside a RIFF file. Input too short for
    // a signature simply does not match it.
    for (const auto& s : signatures)
        if (bytes.mid(s.offset).startsWith(s.magic) && (s.offset == 0 || bytes.startsWith("RIFF"))) return s.kind;
    return QStringLiteral("unknown");
}

QString fileKindAt(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("missing");
    // Enough for the table, whose signatures end by byte 12.
    return fileKindOf(file.read(16));
}
