#pragma once

#include <QByteArray>
#include <QString>

// The kind of an image file told by its first bytes, as a test expects to see it written:
// "JPEG", "PNG", "GIF", "BMP", "TIFF", "JP2" (JPEG 2000 in its box format), "J2K" (a bare
// JPEG 2000 codestream), "WebP", or "unknown".
QString fileKindOf(const QByteArray& bytes);
// The same for the file at `path` ("missing" when it cannot be read).
QString fileKindAt(const QString& path);
