/*
 * Gives tests a folder to fill, images to make and compare, a hand-built PNG, and readings of
 * process memory and file times. The TempFolder methods that write files get their path from
 * file() and create missing parent folders first, so a name may contain sub-folders. The PNG is
 * put together from the bottom up: big-endian number, checksum, chunk, file.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

TempFolder::TempFolder() : dir_(QDir::tempPath() + "/pelmora-test-XXXXXX") {}

QString TempFolder::file(const QString& name) const { return dir_.path() + "/" + name; }

QString TempFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

QString TempFolder::saveImage(const QString& name, const QImage& image, const char* format) const {
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImageWriter writer(path, format);
    writer.write(image);
    return path;
}

QString TempFolder::mkdir(const QString& name) const {
    const QString path = file(name);
    QDir().mkpath(path);
    return path;
}

QImage solidImage(int w, int h, QColor color) {
    QImage image(w, h, color.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

double meanDifference(const QImage& a, const QImage& b) {
    // One format for both gives four bytes per pixel in the same order. The loops run over the
    // size of `a`, so `b` must not be smaller. Images that differ by 10 in red alone give 10 / 4 =
    // 2.5.
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 4; ++i) sum += std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]);
    return sum / (double(x.width()) * x.height() * 4);
}

namespace {

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (char c : bytes) {
        crc ^= quint8(c);
        // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& out, quint32 v) {
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendChunk(QByteArray& png, const QByteArray& typeAndData) {
    // The length field leaves out the four type bytes, while the checksum covers them: IHDR passes
    // 17 bytes and declares 13.
    appendBigEndian(png, quint32(typeAndData.size() - 4));
    png.append(typeAndData);
    appendBigEndian(png, crc32(typeAndData));
}

}  // namespace

QByteArray pngHeaderDeclaring(quint32 w, quint32 h) {
    QByteArray ihdr("IHDR");
    appendBigEndian(ihdr, w);
    appendBigEndian(ihdr, h);
    // The explicit length is needed because the literal contains zero bytes, which would end a C
    // string early.
    ihdr.append("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, ihdr);
    appendChunk(png, QByteArray("IDAT\x78\x9c\x03\x00\x00\x00\x00\x01", 12));  // an empty zlib stream
    appendChunk(png, QByteArray("IEND"));
    return png;
}

qint64 peakResidentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

void restartPeakResident() {
    QFile clear("/proc/self/clear_refs");
    // Writing 5 sets the peak back to the current resident size, not to zero.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

timespec modifiedTime(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return info.st_mtim;
}

void setModifiedTime(const QString& path, timespec when) {
    // The access time gets the same value as the modification time.
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}
