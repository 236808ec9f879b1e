#include "viewer/ImageTrash.h"

#include "platform/Paths.h"
#include "platform/Settings.h"
#include "viewer/AppController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

namespace {

// Qt 6.4 reports success when it finds no trash to use, having moved the file to
// "files/NAME" under the working folder (its note in "info/"). Puts it back.
bool putBackMisplaced(const QString& landed, const QString& path) {
    const QFileInfo file(landed);
    const QDir trash(file.absolutePath() + QStringLiteral("/.."));
    const bool back = QFile::rename(file.absoluteFilePath(), path);
    QFile::remove(trash.filePath(QStringLiteral("info/") + file.fileName() + QStringLiteral(".trashinfo")));
    trash.rmdir(QStringLiteral("info"));
    trash.rmdir(QStringLiteral("files"));
    return back;
}

}  // namespace

bool moveFileToTrash(const QString& path, QString* reason) {
    QFile file(path);
    if (!file.exists()) {
        if (reason) *reason = QObject::tr("the file is no longer there");
        return false;
    }
    const bool folderWritable = QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    // Qt makes the home trash only inside an existing data folder (absent on a new account).
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    if (file.moveToTrash()) {
        if (QFileInfo(file.fileName()).isAbsolute()) return true;
        if (!putBackMisplaced(file.fileName(), path)) {
            if (reason) *reason = QObject::tr("it was moved to %1 instead").arg(QFileInfo(file.fileName()).absoluteFilePath());
            return false;
        }
    }
    if (reason) {
        *reason = folderWritable ? QObject::tr("there is no trash for the disk it is on")
                                 : QObject::tr("you may not change its folder");
    }
    return false;
}

ImageTrash::ImageTrash(AppController& controller, QObject* parent) : QObject(parent), controller_(controller) {
    askTrash = [this](const QString& name) {
        return askToConfirm(controller_.window, tr("Move %1 to the trash?").arg(name), QMessageBox::Yes);
    };
}

bool ImageTrash::canTrash() const { return controller_.dir_count > 0 && controller_.imagen != nullptr; }

void ImageTrash::trashCurrent() {
    if (!canTrash()) return;
    const QString name = controller_.archivo;
    if (settings::askBeforeTrashing()) {
        const ConfirmAnswer answer = askTrash(name);
        if (!answer.confirmed) return;
        if (answer.dontAskAgain) settings::setAskBeforeTrashing(false);
    }
    QString reason;
    if (!moveFileToTrash(paths::appendingPathComponent(controller_.wdirectory, name), &reason)) {
        controller_.tellUser(tr("Cannot move to the trash"),
                             tr("%1 was not moved to the trash: %2. The file is left where it is.").arg(name, reason));
        return;
    }
    removeShownEntry();
}

void ImageTrash::removeShownEntry() {
    AppController& c = controller_;
    c.dir_list.removeAt(c.dir_pos);
    --c.dir_count;
    // The file is gone: its edits go with it, without the question.
    const auto guard = std::exchange(c.mayLeaveImage, [] { return true; });
    if (c.dir_count == 0) {
        c.imagen.reset();
        c.archivo.clear();
        c.dir_pos = 0;
        c.mostrar(0);
    } else {
        // One step onto the entry now at this place (or the new last) reads it.
        c.dir_pos = std::min(c.dir_pos, c.dir_count - 1) - 1;
        c.mostrar(1);
    }
    c.mayLeaveImage = guard;
}
