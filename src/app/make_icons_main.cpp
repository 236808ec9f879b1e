// pelmora-make-icons DIR SIZE...: draws the application icon into DIR/<N>x<N>/apps/pelmora.png
// for each size, the layout of a hicolor icon theme.
#include "viewer/AppIconPainter.h"

#include <QDir>
#include <QString>

#include <cstdio>

// Takes the sizes in the order given and stops at the first one that is not a positive number or
// cannot be written, leaving the icons already saved in place.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: pelmora-make-icons DIR SIZE...\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < 1) {
            std::fprintf(stderr, "pelmora-make-icons: not a size: %s\n", argv[i]);
            return 2;
        }
        // Both %1 marks are filled by the one argument, so 48 gives "48x48/apps".
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = root.filePath(folder + QStringLiteral("/pelmora.png"));
        // mkpath also succeeds when the folder is already there, so a repeated run replaces the
        // icons.
        if (!root.mkpath(folder) || !renderPelmoraIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "pelmora-make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
