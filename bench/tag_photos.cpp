// tag-photos IN_DIR OUT_DIR: copies the JPEG photos of IN_DIR into OUT_DIR (quality 92) with
// what a phone's photo carries: a Display P3 profile, an EXIF block (camera, date taken,
// orientation 1, a thumbnail) and an XMP packet. For bench/metadata_cost.sh.
#include "support/PhotoFixtures.h"
#include <QDir>
#include <QFile>
#include <cstdio>
using vips::VImage;
int main(int argc, char** argv) {
    if (argc != 3 || VIPS_INIT(argv[0]) != 0) {
        std::fprintf(stderr, "usage: tag-photos IN_DIR OUT_DIR\n");
        return 2;
    }
    const QDir in(argv[1]);
    QDir().mkpath(argv[2]);
    for (const QString& name : in.entryList({"*.jpg"})) {
        const VImage photo = VImage::new_from_file(QFile::encodeName(in.filePath(name)).constData());
        const VImage tagged = photo::withMetadata(photo, photo::displayP3Profile(), photo::exifBlock(1), photo::xmpPacket(1), 1);
        tagged.write_to_file((QFile::encodeName(QString(argv[2]) + "/" + name) + "[Q=92]").constData());
        std::printf("%s\n", qPrintable(name));
    }
}
