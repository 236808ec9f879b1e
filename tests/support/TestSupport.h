#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <ctime>

// A temporary folder for one test, removed with it.
class TempFolder {
public:
    TempFolder();
    QString path() const { return dir_.path(); }
    // Absolute path of `name` inside the folder.
    QString file(const QString& name) const;
    // Writes `bytes` to `name` (creating sub-folders) and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    // Saves `image` to `name` with Qt's writer for `format` ("png", "jpg", "bmp", ...).
    QString saveImage(const QString& name, const QImage& image, const char* format) const;
    // Creates the sub-folder `name` and returns its path.
    QString mkdir(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// A w x h image filled with `color` (alpha kept when the colour has it).
QImage solidImage(int w, int h, QColor color);

// The mean absolute difference per channel (alpha included) of two images of one size.
double meanDifference(const QImage& a, const QImage& b);

#include <ostream>
// Readable QString values in failed expectations.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The start of a PNG file whose header declares `w` x `h` pixels (valid signature and
// IHDR checksum, no pixel data): a decoder must refuse it before allocating anything.
QByteArray pngHeaderDeclaring(quint32 w, quint32 h);

// The process's peak resident memory in KiB (-1 when unknown), and a fresh start for it,
// so a test can see what one stretch of work added.
qint64 peakResidentKiB();
void restartPeakResident();

// A file's last modification time to the nanosecond (zero when it cannot be read), and
// setting it: a test can then rewrite a file and keep its time, or give it another.
timespec modifiedTime(const QString& path);
void setModifiedTime(const QString& path, timespec when);
